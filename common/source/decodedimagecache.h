#pragma once
// Recently decoded source images, kept so that opening the same unchanged
// file again costs no decoding. Entries are keyed by the file's full path and
// the stamp of the version decoded (vex/filestamp.h), so a file rewritten or
// replaced under the same name is never served from an old decode. The
// oldest entries are dropped when a new one would exceed the budget.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "vex/filestamp.h"
#include "vex/veximage.h"

class LineImage;

// Bytes counted for an image: row stride x height (0 for none).
uint64_t ImageBytes(const vex::VexImage* image);
uint64_t ImageBytes(const LineImage* image);

// What a cache entry is looked up by.
struct DecodedImageKey {
    wxString fullPath;     // empty: matches nothing
    vex::FileStamp stamp;  // only files have a valid one; in-memory images never match

    bool Matches(const DecodedImageKey& other) const;
};

struct CachedImage {
    DecodedImageKey key;
    std::unique_ptr<vex::VexImage> image;
    std::unique_ptr<LineImage> lineImage;  // unused by the application; counted all the same
    bool stale = false;                    // a stale entry is never found

    CachedImage();
    ~CachedImage();
    CachedImage(const CachedImage&) = delete;
    CachedImage& operator=(const CachedImage&) = delete;

    bool IsUsable() const;
    uint64_t Bytes() const;
};

class DecodedImageCache {
public:
    static constexpr uint64_t kDefaultBudget = 0x2A00000;  // 44,040,192 bytes

    explicit DecodedImageCache(uint64_t budget = kDefaultBudget);
    ~DecodedImageCache();
    DecodedImageCache(const DecodedImageCache&) = delete;
    DecodedImageCache& operator=(const DecodedImageCache&) = delete;

    // The key of the named file in the version that the stamp describes. A
    // format name (an image that does not come from a plain file) gives a key
    // without a stamp.
    static DecodedImageKey MakeKey(const wxString& fileName, const wxString& formatName,
                                   const vex::FileStamp& stamp);

    // The oldest entry that matches and is not stale, or null.
    CachedImage* Find(const DecodedImageKey& key);
    // Stores the images under the key (that of the file the pixels came
    // from). Drops the oldest entries
    // while the new total would exceed the budget; an image larger than the
    // whole budget is still stored. Returns the new entry (null when memory
    // ran out; the images are then freed).
    CachedImage* Insert(const DecodedImageKey& key, std::unique_ptr<vex::VexImage> image,
                        std::unique_ptr<LineImage> lineImage);

    // Deletes every entry. Image cache slots point into the entries: empty
    // them first (ReleasePixelCaches does both).
    void Clear();

    uint64_t GetBudget() const { return budget_; }
    void SetBudget(uint64_t budget) { budget_ = budget; }
    uint64_t GetTotal() const { return total_; }
    size_t GetCount() const { return entries_.size(); }
    const CachedImage& GetEntry(size_t index) const { return *entries_[index]; }

private:
    void EvictFor(uint64_t needed);

    std::vector<std::unique_ptr<CachedImage>> entries_;  // oldest first
    uint64_t total_ = 0;
    uint64_t budget_;
};
