/*
 * Keeps the registered codecs in one list and answers queries against it: lookup by index or
 * extension, choosing a decoder by probing a file's header, reading an image description, and
 * building the file dialogs' filter texts. Every query walks the list in registration order, so
 * the first matching codec wins. Writer indices count only codecs that can encode, and
 * GetWriterExtension and FindWriterIndex count them the same way.
 */
#include "imagecodec/codecregistry.h"

#include "imagecodec/filepositionkeeper.h"
#include "vex/ptrlist.h"
#include "vex/translate.h"
#include "vex/vexfile.h"

namespace {

vex::DynList<FormatCodec>& CodecList()
{
    // Built on the first call, so it exists before any registration.
    static vex::DynList<FormatCodec> list;
    return list;
}

// Replaces the first "%s" in `label` by `text`.
vex::string InsertIntoLabel(const char* label, const vex::string& text)
{
    const vex::string pattern(label);
    const int at = pattern.Find("%s");
    if (at < 0)
        return pattern;
    // "All Formats (%s)" with "*.bmp;*.png" gives "All Formats (*.bmp;*.png)"; a label without %s
    // is returned unchanged.
    return pattern.Left(at) + text + pattern.ChopLeft(at + 2);
}

// The open dialog's file chooser matches a pattern letter for letter, so
// "*.jpg" would hide the "PHOTO.JPG" a camera writes, although the name opens
// when typed: every ASCII letter of the patterns matches both its cases
// ("*.[jJ][pP][gG]"), as FindCodecByExtension compares.
vex::string MatchingEitherCase(const vex::string& patterns)
{
    vex::string result;
    for (const char* at = patterns.c_str(); *at != '\0'; ++at) {
        const char c = *at;
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper) {
            result.AppendChar(c);
            continue;
        }
        result.AppendChar('[');
        // 'J' becomes "[jJ]" and 'p' becomes "[pP]"; digits, dots, stars and semicolons are copied
        // unchanged, so "*.jp2" gives "*.[jJ][pP]2".
        result.AppendChar(lower ? c : char(c - 'A' + 'a'));
        result.AppendChar(upper ? c : char(c - 'a' + 'A'));
        result.AppendChar(']');
    }
    return result;
}

// A codec's open entry: its label as the save entry shows it, so that the
// extensions stay readable, with patterns that match either case.
vex::string OpenFilterString(const FormatCodec& codec)
{
    const vex::string entry = codec.FilterString();
    const int bar = entry.FindChar('|');
    if (bar < 0)
        return entry;
    // "BMP (*.bmp)|*.bmp" keeps its label and gets "*.[bB][mM][pP]" as its pattern; an entry
    // without a bar is left unchanged.
    return entry.Left(bar + 1) + MatchingEitherCase(entry.ChopLeft(bar + 1));
}

}  // namespace

void RegisterCodec(CodecFactory factory)
{
    // A null factory, or a factory that returns null, adds nothing; otherwise the list takes over
    // the codec.
    if (factory == nullptr)
        return;
    std::unique_ptr<FormatCodec> codec = factory();
    if (codec)
        CodecList().Add(codec.release());
}

void DeleteAllCodecs()
{
    vex::DynList<FormatCodec>& list = CodecList();
    while (!list.IsEmpty())
        list.RemoveAt(list.Count() - 1);
}

uint32_t GetCodecCount()
{
    return CodecList().Count();
}

FormatCodec* GetCodec(uint32_t index)
{
    // An index past the end gives null rather than an out-of-range access.
    return index < CodecList().Count() ? CodecList()[index] : nullptr;
}

FormatCodec* FindCodecByExtension(const char* extension)
{
    // A null or empty extension matches no codec.
    if (extension == nullptr || extension[0] == '\0')
        return nullptr;
    for (FormatCodec* codec : CodecList()) {
        if (codec->HasExtension(extension))
            return codec;
    }
    return nullptr;
}

std::unique_ptr<FormatEncoder> CreateEncoderForExtension(const char* extension)
{
    FormatCodec* codec = FindCodecByExtension(extension);
    return codec ? codec->CreateEncoder() : nullptr;
}

FormatCodec* FindCodecForFile(vex::VexFile* file)
{
    if (file == nullptr)
        return nullptr;
    FilePositionKeeper keeper(file);
    for (FormatCodec* codec : CodecList()) {
        if (codec->IsInternal())
            continue;
        // Codecs that give no decoder for this file are passed over, and probing moves on to the
        // next one.
        std::unique_ptr<FormatDecoder> decoder = codec->CreateDecoderFor(file);
        if (!decoder)
            continue;
        // Test restores the position after each attempt, so every codec sees
        // the header from its start.
        if (decoder->Test())
            return codec;
    }
    return nullptr;
}

std::unique_ptr<FormatDecoder> CreateDecoderForFile(vex::VexFile* file)
{
    FormatCodec* codec = FindCodecForFile(file);
    // The probing decoder is gone by now, so the chosen codec makes a new one for the caller.
    return codec ? codec->CreateDecoderFor(file) : nullptr;
}

bool ReadImageInfo(vex::VexFile* file, ImageInfo& info, int level, const char* extension)
{
    if (file == nullptr)
        return false;
    std::unique_ptr<FormatDecoder> decoder;
    // With an extension there is no probing: an unknown extension fails even when the content is
    // in a known format.
    if (extension != nullptr && extension[0] != '\0') {
        FormatCodec* codec = FindCodecByExtension(extension);
        if (codec == nullptr)
            return false;
        decoder = codec->CreateDecoderFor(file);
    } else {
        decoder = CreateDecoderForFile(file);
    }
    if (!decoder)
        return false;

    FilePositionKeeper keeper(file);
    // The decoder's state is reset and the memory account set up before the header read, which at
    // the prepare level may allocate for the pixels.
    decoder->ResetInfo();
    ChargingDecoderMemoryTo charging(decoder->GetMemoryAccount());
    const bool ok = decoder->ReadHeader(level);
    // Only a successful read copies the description, so on failure info keeps its old value.
    if (ok && decoder->GetInfo() != nullptr)
        info.Assign(*decoder->GetInfo());
    decoder->Close();
    return ok;
}

vex::string BuildFileFilter(bool forOpening, const char* label)
{
    vex::string entries;
    vex::string wildcards;
    bool anyEntry = false;
    bool anyWildcard = false;
    for (FormatCodec* codec : CodecList()) {
        if (codec->IsInternal())
            continue;
        // Entries list only codecs that can decode (open) or encode (save), but every non-internal
        // codec's pattern goes into the all-formats wildcard list.
        if (forOpening ? codec->CanDecode() : codec->CanEncode()) {
            if (anyEntry)
                entries.Append("|");
            entries.Append(forOpening ? OpenFilterString(*codec) : codec->FilterString());
            anyEntry = true;
        }
        if (anyWildcard)
            wildcards.Append(";");
        wildcards.Append(codec->Wildcard());
        anyWildcard = true;
    }
    // The save filter is the entries alone, with no all-formats or all-files line.
    if (!forOpening)
        return entries;

    // The labels are the dialog's words, so they speak the interface language.
    const char* allFormats =
        (label != nullptr && label[0] != '\0') ? label : vex::Translate("All Formats (%s)");
    // The result is label|patterns|entries|All Files (*.*)|*.*; with no entries the bar after them
    // is left out, giving label|patterns|All Files (*.*)|*.*.
    vex::string result = InsertIntoLabel(allFormats, wildcards);
    result.Append("|");
    result.Append(MatchingEitherCase(wildcards));
    result.Append("|");
    result.Append(entries);
    if (anyEntry)
        result.Append("|");
    result.Append(vex::Translate("All Files (*.*)"));
    result.Append("|*.*");
    return result;
}

vex::string GetOpenFileFilter(const char* label)
{
    return BuildFileFilter(true, label);
}

vex::string GetSaveFileFilter()
{
    return BuildFileFilter(false, "");
}

vex::string GetWriterExtension(int index)
{
    if (index < 0)
        return vex::string();
    // Internal codecs are counted here too, unlike in the filters. The result is the codec's first
    // listed extension, or empty.
    int writer = 0;
    for (FormatCodec* codec : CodecList()) {
        if (!codec->CanEncode())
            continue;
        if (writer == index) {
            vex::StringArray list;
            codec->GetExtensionList(list);
            return list.Count() > 0 ? list[0] : vex::string();
        }
        ++writer;
    }
    return vex::string();
}

int FindWriterIndex(const char* extension)
{
    // Returns -1 when no codec that can encode has the extension; the index counts encoders in the
    // same order as GetWriterExtension.
    int writer = 0;
    for (FormatCodec* codec : CodecList()) {
        if (!codec->CanEncode())
            continue;
        if (codec->HasExtension(extension))
            return writer;
        ++writer;
    }
    return -1;
}
