/*
 * Serialises one TIFF sub-directory from Exiv2 data. Each datum becomes an Entry with its TIFF
 * type, count and value bytes. SortEntries orders them by tag and drops repeated tags.
 * DirectorySize gives the byte size of the layout that Writer::Directory produces: the entry
 * count, 12-byte fields, a zero next-directory offset, then the values longer than four bytes.
 * EncodeExifDirectory gathers the entries, adds the Interoperability pointer when needed, checks
 * the offsets and writes the main directory followed by the Interoperability one.
 */
#include "imagecodec/tifcodec/exifdirectory.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint16_t kInteroperabilityPointer = 0xA005;
constexpr uint32_t kTypeLong = 4;
// The largest offset a 32-bit field can hold.
constexpr uint64_t kOffsetLimit = 0xFFFFFFFFu;

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;  // in the file's byte order
};

// The TIFF type a datum is written with; 0 for values that have none.
uint16_t TiffTypeOf(Exiv2::TypeId type)
{
    // Exiv2 type ids in this range are used as the TIFF type number as they stand.
    if (type >= Exiv2::unsignedByte && type <= Exiv2::tiffIfd)
        return static_cast<uint16_t>(type);
    if (type == Exiv2::comment)
        return Exiv2::undefined;
    return 0;
}

bool MakeEntry(const Exiv2::Exifdatum& datum, Exiv2::ByteOrder byteOrder, Entry& entry)
{
    entry.tag = datum.tag();
    entry.type = TiffTypeOf(datum.typeId());
    const long unit = entry.type != 0 ? Exiv2::TypeInfo::typeSize(static_cast<Exiv2::TypeId>(entry.type)) : 0;
    const long size = datum.size();
    // Refused: data with no TIFF type, an empty value, a size that is not a whole number of units,
    // or one beyond 32 bits.
    if (unit <= 0 || size <= 0 || size % unit != 0 || static_cast<uint64_t>(size) > kOffsetLimit)
        return false;
    entry.value.assign(static_cast<size_t>(size), 0);
    // The copy must produce exactly the size reported, or the entry is dropped.
    if (datum.copy(entry.value.data(), byteOrder) != size)
        return false;
    // The count is in units: a 16-byte value of 8-byte rationals has count 2.
    entry.count = static_cast<uint32_t>(size / unit);
    return true;
}

// Sorted by tag; a tag that occurs twice keeps its first datum.
void SortEntries(std::vector<Entry>& entries)
{
    // A stable sort keeps equal tags in their original order, and std::unique keeps the first of
    // each run, so the first datum wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.tag == b.tag; }),
                  entries.end());
}

uint64_t DirectorySize(const std::vector<Entry>& entries)
{
    // A 2-byte count, 12 bytes per entry and a 4-byte next offset, plus every value over 4 bytes
    // padded to even: 3 entries with one 7-byte value give 2 + 36 + 4 + 8 = 50.
    uint64_t size = 2 + 12 * uint64_t{entries.size()} + 4;
    for (const Entry& entry : entries) {
        if (entry.value.size() > 4)
            size += (entry.value.size() + 1) & ~size_t{1};
    }
    return size;
}

class Writer {
public:
    Writer(std::vector<uint8_t>& out, Exiv2::ByteOrder order) : out_(out), order_(order) {}

    void U16(uint8_t* at, uint16_t value) const { Exiv2::us2Data(at, value, order_); }
    void U32(uint8_t* at, uint32_t value) const { Exiv2::ul2Data(at, value, order_); }

    // Appends the directory that belongs at file offset `position`.
    void Directory(const std::vector<Entry>& entries, uint64_t position)
    {
        const size_t start = out_.size();
        out_.resize(start + static_cast<size_t>(DirectorySize(entries)), 0);
        uint8_t* base = out_.data() + start;
        U16(base, static_cast<uint16_t>(entries.size()));
        // The first long value starts right after the next-directory offset; data counts from the
        // directory's start.
        size_t data = 2 + 12 * entries.size() + 4;  // the next-directory offset stays 0
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            uint8_t* field = base + 2 + 12 * i;
            U16(field, entry.tag);
            U16(field + 2, entry.type);
            U32(field + 4, entry.count);
            if (entry.value.size() <= 4) {
                // Short values sit at the start of the 4-byte field; the rest stays zero from the
                // resize.
                std::copy(entry.value.begin(), entry.value.end(), field + 8);
            } else {
                // The field holds the value's absolute file offset, which is the directory's
                // position plus its offset inside it.
                U32(field + 8, static_cast<uint32_t>(position + data));
                std::copy(entry.value.begin(), entry.value.end(), base + data);
                // Rounding to even keeps every later value on an even offset, since the directory
                // itself starts on one; the pad byte stays zero.
                data += (entry.value.size() + 1) & ~size_t{1};
            }
        }
    }

private:
    std::vector<uint8_t>& out_;
    Exiv2::ByteOrder order_;
};

}  // namespace

bool EncodeExifDirectory(const Exiv2::ExifData& part, ExifGroup group, uint64_t position,
                         Exiv2::ByteOrder byteOrder, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::string mainGroup = group == ExifGroup::Exif ? "Photo" : "GPSInfo";
    std::vector<Entry> main;
    std::vector<Entry> interoperability;
    for (const Exiv2::Exifdatum& datum : part) {
        const std::string name = datum.groupName();
        const bool isMain = name == mainGroup;
        // Interoperability data count only for the Exif group.
        const bool isIop = group == ExifGroup::Exif && name == "Iop";
        // The pointer to the Interoperability directory is ours to write.
        if ((!isMain && !isIop) ||
            (isMain && group == ExifGroup::Exif && datum.tag() == kInteroperabilityPointer))
            continue;
        Entry entry;
        if (MakeEntry(datum, byteOrder, entry))
            (isMain ? main : interoperability).push_back(std::move(entry));
    }
    SortEntries(interoperability);
    // A LONG pointer with a zero value is added so that it is sorted and sized with the rest; its
    // value is filled in once the main size is known.
    if (!interoperability.empty()) {
        Entry pointer;
        pointer.tag = kInteroperabilityPointer;
        pointer.type = kTypeLong;
        pointer.count = 1;
        pointer.value.assign(4, 0);
        main.push_back(std::move(pointer));
    }
    SortEntries(main);
    // Only fails when no datum of the group survived, since Interoperability data always bring the
    // pointer into main.
    if (main.empty())
        return false;

    const uint64_t mainSize = DirectorySize(main);
    // The Interoperability directory follows right behind the main one; every directory size is
    // even, so its position stays even.
    const uint64_t iopPosition = position + mainSize;
    const uint64_t total = mainSize + (interoperability.empty() ? 0 : DirectorySize(interoperability));
    // An odd start, or any offset beyond 32 bits, makes the whole directory unwritable.
    if (position % 2 != 0 || position > kOffsetLimit || total > kOffsetLimit - position)
        return false;
    if (!interoperability.empty()) {
        auto pointer = std::find_if(main.begin(), main.end(),
                                    [](const Entry& e) { return e.tag == kInteroperabilityPointer; });
        // Only the pointer's value changes here, so the sizes already computed stay valid.
        Exiv2::ul2Data(pointer->value.data(), static_cast<uint32_t>(iopPosition), byteOrder);
    }

    Writer writer(bytes, byteOrder);
    writer.Directory(main, position);
    if (!interoperability.empty())
        writer.Directory(interoperability, iopPosition);
    return true;
}
