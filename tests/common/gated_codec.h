#pragma once
// A made-up image format whose decoder waits at a gate that the test opens,
// so that a test can hold a decode as long as it likes, whatever the speed of
// the machine: a decode as slow as a huge file's, without a huge file.
//
// The file: "GATE", width and height (32-bit little-endian), then the rows
// top to bottom as bytes B, G, R. The decoder reads each row from the file
// only once the gate lets it, and counts the rows it has read.
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <climits>
#include <functional>
#include <mutex>
#include <string>

#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"

namespace gated_codec {

// Where decodes wait. Rows below the allowance pass; the others wait until
// the test allows more. A decode may also wait before it reads any row
// (when it is opened), while the allowance is negative.
class Gate {
public:
    // Lets rows 0 .. rows - 1 through; -1 holds the decode already when it
    // is opened.
    void Allow(int32_t rows)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        allowed_ = rows;
        changed_.notify_all();
    }
    void OpenFully() { Allow(INT32_MAX); }

    // The decoder's side: waits until row y may be read (-1: being opened).
    void Pass(int32_t y)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waitingAt_ = y;
        changed_.notify_all();
        changed_.wait(lock, [this, y] { return y < allowed_; });
        waitingAt_ = kNobody;
    }
    void RowRead()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++rowsRead_;
        changed_.notify_all();
    }

    // The test's side.
    int32_t RowsRead() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return rowsRead_;
    }
    // Whether a decode stands at the gate before row y (-1: being opened).
    bool WaitsAt(int32_t y) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return waitingAt_ == y;
    }
    // Waits until a decode stands there: it has announced the rows before
    // and must be allowed to reach it.
    void WaitUntilAt(int32_t y)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this, y] { return waitingAt_ == y; });
    }
    // A new test: nothing read, everything allowed.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rowsRead_ = 0;
        allowed_ = INT32_MAX;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int32_t allowed_ = INT32_MAX;
    int32_t rowsRead_ = 0;
    static constexpr int32_t kNobody = INT32_MIN;
    int32_t waitingAt_ = kNobody;
};

// Codecs are made by plain factories, so their gate is the process's.
inline Gate& TheGate()
{
    static Gate gate;
    return gate;
}

class GatedDecoder : public FormatDecoder {
public:
    bool ReadHeader(int level) override
    {
        uint8_t header[12];
        if (!ReadExact(header, sizeof header))
            return Fail("File truncated");
        if (std::string(reinterpret_cast<const char*>(header), 4) != "GATE")
            return Fail("Unknown header");
        width_ = LittleEndian(header + 4);
        height_ = LittleEndian(header + 8);
        if (level > HeaderLevelIdentify)
            SetInfo(width_, height_, vex::PixelFormat(vex::kPixelBGR8), 96, 96);
        return true;
    }
    bool BeginRead() override
    {
        TheGate().Pass(-1);
        return true;
    }
    bool ReadRow(int32_t y, LineBuffer& line) override
    {
        TheGate().Pass(y);
        if (!ReadExact(line.GetData(), static_cast<size_t>(width_) * 3))
            return Fail("File truncated");
        TheGate().RowRead();
        return true;
    }

private:
    static int32_t LittleEndian(const uint8_t* bytes)
    {
        return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                    uint32_t(bytes[3]) << 24);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
};

class GatedCodec : public FormatCodec {
public:
    vex::string GetDescription() const override { return "Gated test image"; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override { return std::make_unique<GatedDecoder>(); }
    std::unique_ptr<FormatEncoder> CreateEncoder() const override { return nullptr; }
    vex::string GetExtensions() const override { return "gate"; }
    uint32_t GetFileType() const override { return FourCharCode("GATE"); }
};

inline std::unique_ptr<FormatCodec> CreateGatedCodec()
{
    return std::make_unique<GatedCodec>();
}

// Writes a gated image; pixel(x, y) gives 0xRRGGBB.
inline void WriteImage(const std::string& path, int32_t width, int32_t height,
                       const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "GATE";
    for (const int32_t value : {width, height})
        for (int shift = 0; shift < 32; shift += 8)
            out.put(static_cast<char>(static_cast<uint32_t>(value) >> shift));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            out.put(static_cast<char>(rgb))
                .put(static_cast<char>(rgb >> 8))
                .put(static_cast<char>(rgb >> 16));
        }
}

}  // namespace gated_codec
