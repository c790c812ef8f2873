#pragma once
// The process-wide list of file formats.
//
// Start-up registers one codec per format; the registration order is the
// order in which files are probed, the order of the file dialogs' filter
// entries and the order behind writer indices. The list is written only at
// start-up and at the end of the run and is read without a lock in between.
#include <cstdint>
#include <memory>

#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "vex/vexstring.h"

namespace vex {
class VexFile;
}

using CodecFactory = std::unique_ptr<FormatCodec> (*)();

// Calls the factory and appends the codec.
void RegisterCodec(CodecFactory factory);
// Deletes every codec, the last registered first, and empties the list.
void DeleteAllCodecs();

uint32_t GetCodecCount();
// The index-th registered codec, or null.
FormatCodec* GetCodec(uint32_t index);

// The first codec, internal ones included, one of whose extensions equals
// `extension` (without the dot) ignoring ASCII case; null when none.
FormatCodec* FindCodecByExtension(const char* extension);
std::unique_ptr<FormatEncoder> CreateEncoderForExtension(const char* extension);
// Probes the file's header with every codec that can decode (internal ones
// skipped), in registration order. The file's position is left unchanged.
FormatCodec* FindCodecForFile(vex::VexFile* file);
std::unique_ptr<FormatDecoder> CreateDecoderForFile(vex::VexFile* file);

// Reads the image description at `level` (1 or 2: header only). With an
// extension the codec is chosen by it alone; with an empty one by probing.
// On failure `info` is unchanged. The file's position is left unchanged.
bool ReadImageInfo(vex::VexFile* file, ImageInfo& info, int level, const char* extension);

// The file dialogs' filter texts. The open filter starts with the label
// (default "All Formats (%s)" in the interface language, its %s replaced by
// every pattern) and ends with "All Files (*.*)|*.*", its label in the
// interface language too; the save filter lists the codecs that can write.
// The open filter's patterns (not its labels) match an extension in either
// case, "*.[jJ][pP][gG]", as a typed name's extension does.
vex::string BuildFileFilter(bool forOpening, const char* label);
vex::string GetOpenFileFilter(const char* label);
vex::string GetSaveFileFilter();

// Writers are the codecs that can encode, counted from 0 in registration order.
vex::string GetWriterExtension(int index);
int FindWriterIndex(const char* extension);
