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

class ArrivingRows;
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
    // Rows still being decoded: row y may only be read once this has it.
    // Null when every row is there.
    const ArrivingRows* arriving = nullptr;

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
    // nothing is loaded, and while rows are still being decoded.
    virtual const uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    // The loaded image's rows; false when nothing is loaded, and while rows
    // are still being decoded.
    virtual bool GetPixels(SourcePixels& pixels) const;
    // The same, also while rows are still being decoded: they then come with
    // pixels.arriving.
    virtual bool GetArrivingPixels(SourcePixels& pixels) const { return GetPixels(pixels); }
    virtual bool EnsureLoaded() = 0;
    virtual bool Load() = 0;
    // Lets go of the pixels and the file: the slot then holds nothing.
    virtual void Release();

    // Whether Load may leave the rows to decode on a thread of their own
    // (for slots that can); see ImageCache::Load.
    void AllowBackgroundDecode(bool allow) { backgroundAllowed_ = allow; }
    // Whether rows are still being decoded (or their decode awaits Finish).
    virtual bool IsDecodingInBackground() const { return false; }
    // Ends such a decode (stopping it first when `stop`): true when the
    // image is complete. A failed one is reported as a failed Load is, and
    // the slot then matches no file.
    virtual bool FinishBackgroundDecode(bool /*stop*/) { return true; }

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
    bool backgroundAllowed_ = false;
    // Why Load failed, shown under "Could not open file" ("" for none).
    wxString failure_;
    // Load failed because the user cancelled it: nothing to report.
    bool cancelled_ = false;
};

class LineOrVexImageInfo : public SourceImageInfo {
public:
    bool Assign(const SourceImage& record) override;
    bool EnsureLoaded() override;

protected:
    // Opens the slot's stream unless one is open; false, with the reason in
    // failure_, when it cannot be or when it is no longer the version of the
    // file the record was opened from.
    bool OpenStream();
    // Whether the open stream is still the version of the file the record
    // was opened from; asked again once its rows have been read, since
    // bytes written into it meanwhile make a picture partly of each
    // version. When it is not, failure_ says so.
    bool StreamIsTheRecordsVersion();
    // Says that the slot's file could not be decoded, with failure_ below.
    void ReportFailure() const;
    // The decoded image must have the geometry the record was opened with:
    // the record addresses it with its own width, height and format. When
    // it has not, failure_ says why.
    bool MatchesRecord(int32_t width, int32_t height, const vex::PixelFormat& format);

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
    // With inBackground a slot that can decodes the rows on a thread of its
    // own after the file has been opened: the pixels are then there as they
    // arrive (SourcePixels::arriving), and the load counts as running until
    // FinishBackgroundLoad.
    bool Load(SourceImage& record, bool noSearch, bool inBackground = false);
    // Waits for the rows of a load made with inBackground (stopping them
    // first when `stop`); false when they could not all be decoded, which
    // has been reported. True when there was no such load.
    bool FinishBackgroundLoad(bool stop);

    // Untransformed pixels of the current slot (null when none is loaded).
    const uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    bool GetPixels(SourcePixels& pixels) const;
    // The current slot's pixels, only when they are those of the record's
    // file as it was opened: a record never reads another file's pixels.
    bool GetPixelsOf(const SourceImage& record, SourcePixels& pixels) const;
    // The same, also while rows are still being decoded (see GetArrivingPixels).
    bool GetArrivingPixelsOf(const SourceImage& record, SourcePixels& pixels) const;
    virtual SourceImageInfo& GetInfo(uint32_t index) = 0;
    virtual const SourceImageInfo& GetInfo(uint32_t index) const = 0;
    // Empties every slot.
    void Release();

    // Whether a decode started by any image cache is running.
    static bool IsLoadInProgress();

protected:
    void Advance() { current_ = (current_ + 1) % GetCount(); }

private:
    bool backgroundLoad_ = false;  // a load made with inBackground counts as running
};

// An image cache with a single slot of the given kind: it holds the pixels
// of exactly one source file at a time.
template <class Info> class SingleSlotImageCache : public ImageCache {
public:
    // The slot must not go while its rows are still being decoded into it.
    ~SingleSlotImageCache() override { FinishBackgroundLoad(true); }
    uint32_t GetCount() const override { return 1; }
    SourceImageInfo& GetInfo(uint32_t) override { return info_; }
    const SourceImageInfo& GetInfo(uint32_t) const override { return info_; }

private:
    Info info_;
};
