/*
 * Builds FormatCodec's helpers on top of its virtual factories and its extension string. The
 * capability checks create a decoder or encoder and discard it. The dialog texts come from the
 * ';'-separated extension list.
 */
#include "imagecodec/formatcodec.h"

FormatCodec::~FormatCodec() = default;

bool FormatCodec::CanDecode() const
{
    // A whole decoder is built only to see whether the factory returns one.
    return CreateDecoder() != nullptr;
}

bool FormatCodec::CanEncode() const
{
    return CreateEncoder() != nullptr;
}

std::unique_ptr<FormatDecoder> FormatCodec::CreateDecoderFor(vex::VexFile* file) const
{
    auto decoder = CreateDecoder();
    if (decoder)
        decoder->AttachFile(file);
    return decoder;
}

void FormatCodec::GetExtensionList(vex::StringArray& extensions) const
{
    extensions.Clear();
    const vex::string all = GetExtensions();
    const char* text = all.c_str();
    const char* start = text;
    // Each ';' and the terminator end one entry, so "tif;" gives "tif" and "", and an empty string
    // gives one empty entry.
    for (const char* p = text;; ++p) {
        if (*p == ';' || *p == '\0') {
            extensions.Add(vex::string(start, static_cast<int>(p - start)).c_str());
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
}

bool FormatCodec::HasExtension(const char* extension) const
{
    if (extension == nullptr)
        return false;
    vex::StringArray list;
    GetExtensionList(list);
    for (const vex::string& candidate : list) {
        // Empty entries never match, not even an empty extension.
        if (!candidate.IsEmpty() && candidate.CompareNoCase(extension) == 0)
            return true;
    }
    return false;
}

vex::string FormatCodec::Wildcard() const
{
    vex::StringArray list;
    GetExtensionList(list);
    vex::string result;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        if (i > 0)
            result.Append(";");
        result.Append("*.");
        result.Append(list[i]);
    }
    return result;
}

vex::string FormatCodec::FilterString() const
{
    vex::StringArray list;
    GetExtensionList(list);
    const vex::string wildcard = Wildcard();
    vex::string result = GetDescription();
    result.Append(" (");
    result.Append(wildcard);
    result.Append(")|");
    result.Append(wildcard);
    // A single extension is not repeated: "png" ends in "(*.png)|*.png".
    if (list.Count() > 1) {
        result.Append(";*.");
        result.Append(list[0]);
    }
    return result;
}
