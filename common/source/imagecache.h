#pragma once
// The image caches: where the decoded, untransformed pixels of the current
// source live. Each cache has one slot, so it holds one source file at a
// time; a slot is (re)assigned when a source record asks for its pixels.
//
//   Cache                      current index and budget
//     ImageCache               one slot per cache, chooses and loads it
//       VexImageCache          whole images (common/source/veximagecache.h)
//       LineImageCache         images as separate rows (common/source/lineimagecache.h)
//   SourceImageInfo            one slot: which file, and its decoded pixels
//     LineOrVexImageInfo       assigning and loading once
//       VexImageInfo, LineImageInfo
#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "common/source/sourceloader.h"
#include "vex/pixelformat.h"
#include "vex/vexfile.h"

class SourceImage;

class Cache {
public:
    Cache() = default;
    virtual ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Entries of an image cache; lines in use of a line cache.
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetBudget() const { return budget_; }
    uint32_t GetCurrentIndex() const { return current_; }

protected:
    uint32_t current_ = 0;
    uint32_t budget_ = 0;
};

// Rows of a decoded image, addressed without a virtual call per pixel:
// either one block with a stride or one pointer per row.
struct SourcePixels {
    const uint8_t* firstRow = nullptr;
    ptrdiff_t stride = 0;
    uint8_t* const* rows = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    vex::PixelFormat format;

    const uint8_t* Row(int32_t y) const
    {
        return rows ? rows[y] : firstRow + static_cast<ptrdiff_t>(y) * stride;
    }
};

class SourceImageInfo {
public:
    SourceImageInfo() = default;
    virtual ~SourceImageInfo();
    SourceImageInfo(const SourceImageInfo&) = delete;
    SourceImageInfo& operator=(const SourceImageInfo&) = delete;

    // Makes the slot hold the record's file and loads it. False when the
    // file cannot be decoded (the slot then matches no file).
    virtual bool Assign(const SourceImage& record) = 0;
    // Untransformed pixel (x, y) in the decoded image's format; null when
    // nothing is loaded.
    virtual const uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    // The loaded image's rows; false when nothing is loaded.
    virtual bool GetPixels(SourcePixels& pixels) const;
    virtual bool EnsureLoaded() = 0;
    virtual bool Load() = 0;
    // Lets go of the pixels and the file: the slot then holds nothing.
    virtual void Release();

    // Whether the slot holds the pixels of exactly this version of the
    // record's file: the same name, the same file stamp, and loaded.
    bool Holds(const SourceImage& record) const;
    const wxString& GetFileName() const { return fileName_; }
    bool IsLoading() const { return loading_; }

protected:
    // Forgets the file and closes a stream still open.
    void Forget();

    wxString fileName_;
    wxString formatName_;
    FileStamp stamp_;  // the record's stamp when the slot was assigned
    vex::VexFilePtr stream_;
    bool attempted_ = false;
    bool loading_ = false;
    // Why Load failed, shown under "Could not open file" ("" for none).
    wxString failure_;
};

class LineOrVexImageInfo : public SourceImageInfo {
public:
    bool Assign(const SourceImage& record) override;
    bool EnsureLoaded() override;

protected:
    // Opens the slot's stream unless one is open; false when it cannot be.
    bool OpenStream();
    // The decoded image must have the geometry the record was opened with:
    // the record addresses it with its own width, height and format.
    bool MatchesRecord(int32_t width, int32_t height, const vex::PixelFormat& format) const;

private:
    int32_t expectedWidth_ = 0;
    int32_t expectedHeight_ = 0;
    vex::PixelFormat expectedFormat_;
};

class ImageCache : public Cache {
public:
    // Makes the record's file the current slot, decoding it unless the slot
    // already holds it, and sets the line cache up for the record. With
    // noSearch the slot is reassigned and loaded again in any case. False
    // when the pixels cannot be had, and while another load is running (a
    // paint that arrives while a decode shows its progress dialog must not
    // be told the image is there).
    bool Load(SourceImage& record, bool noSearch);

    // Untransformed pixels of the current slot (null when none is loaded).
    const uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    bool GetPixels(SourcePixels& pixels) const;
    // The current slot's pixels, only when they are those of the record's
    // file as it was opened: a record never reads another file's pixels.
    bool GetPixelsOf(const SourceImage& record, SourcePixels& pixels) const;
    virtual SourceImageInfo& GetInfo(uint32_t index) = 0;
    virtual const SourceImageInfo& GetInfo(uint32_t index) const = 0;
    // Empties every slot.
    void Release();

    // Whether a decode started by any image cache is running.
    static bool IsLoadInProgress();

protected:
    void Advance() { current_ = (current_ + 1) % GetCount(); }
};

// An image cache with a single slot of the given kind: it holds the pixels
// of exactly one source file at a time.
template <class Info> class SingleSlotImageCache : public ImageCache {
public:
    uint32_t GetCount() const override { return 1; }
    SourceImageInfo& GetInfo(uint32_t) override { return info_; }
    const SourceImageInfo& GetInfo(uint32_t) const override { return info_; }

private:
    Info info_;
};
