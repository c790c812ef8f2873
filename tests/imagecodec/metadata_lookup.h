#pragma once
// Looking up one datum of Exif, IPTC or XMP data in a test. A key that is not
// there gives no value, so a lost key fails the comparison it is used in
// instead of dereferencing the end of the data.
#include <optional>
#include <string>

#include <exiv2/exiv2.hpp>

namespace metadata_test {

template <typename Data, typename Key> std::optional<std::string> FindText(const Data& data, const Key& key)
{
    const auto found = data.findKey(key);
    if (found == data.end())
        return std::nullopt;
    return found->toString();
}

inline std::optional<std::string> DatumText(const Exiv2::ExifData& data, const std::string& key)
{
    return FindText(data, Exiv2::ExifKey(key));
}

inline std::optional<std::string> DatumText(const Exiv2::IptcData& data, const std::string& key)
{
    return FindText(data, Exiv2::IptcKey(key));
}

inline std::optional<std::string> DatumText(const Exiv2::XmpData& data, const std::string& key)
{
    return FindText(data, Exiv2::XmpKey(key));
}

}  // namespace metadata_test
