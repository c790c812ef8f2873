// The windowed reader: same bytes as the file below, and few reads of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "vex/bufferedfile.h"
#include "vex/memfile.h"

namespace {

using vex::BufferedFile;
using vex::MemFile;
using vex::VexFile;
using vex::VexFilePtr;

// Window size of the reader; files and positions are sized in multiples of it, and an 8-window
// file read forward is expected to cost exactly eight reads below.
constexpr std::int64_t kWindow = BufferedFile::kWindowSize;

// A file in memory that counts how it is read and, like a file on disk, is
// buffered by a separate reader. It may also hold back bytes: it claims
// `claimedSize` bytes but delivers at most `chunkLimit` per read and none
// at or after `deliverLimit`.
class CountingFile : public MemFile {
public:
    // Opened read-write so the random script in the first test can write through the buffered
    // reader into these bytes.
    explicit CountingFile(std::vector<std::uint8_t>& bytes)
        : MemFile(bytes.data(), static_cast<std::int64_t>(bytes.size()), kModeReadWrite)
    {}

    // Goes to VexFile's version instead of MemFile's, so a separate buffered reader is put over
    // this file and its reads are counted here.
    VexFile* CreateBuffered(int windowSize) override { return VexFile::CreateBuffered(windowSize); }
    std::int64_t Read(void* destination, std::int64_t count) override
    {
        ++reads;
        // Bytes left before deliverLimit, never negative: with deliverLimit 5000 and the position
        // at 4000 at most 1000 come, at 6000 none.
        const std::int64_t available = std::max<std::int64_t>(deliverLimit - Tell(), 0);
        // The file hands back the smallest of the request, chunkLimit and what deliverLimit
        // allows, so short reads happen.
        return MemFile::Read(destination, std::min({count, chunkLimit, available}));
    }
    // A negative claimedSize, the default, reports the real size; any other value is reported even
    // when fewer bytes can be read.
    std::int64_t GetSize() override { return claimedSize >= 0 ? claimedSize : MemFile::GetSize(); }

    // Counts every call of Read, including ones that return nothing, so tests measure what the
    // buffered reader asks of the file below.
    int reads = 0;
    std::int64_t chunkLimit = INT64_MAX;
    std::int64_t deliverLimit = INT64_MAX;
    std::int64_t claimedSize = -1;
};

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

struct Reader {
    explicit Reader(std::vector<std::uint8_t>& bytes) : file(new CountingFile(bytes))
    {
        // CreateBuffered hands back a new reader that buffered owns; the window size is the
        // library default.
        buffered.reset(file->CreateBuffered(VexFile::kDefaultWindow));
    }
    CountingFile* file;  // owned by the reader
    VexFilePtr buffered;
    // The cast relies on CreateBuffered having made a BufferedFile, so the tests can look at its
    // window and direction estimate.
    BufferedFile& reader() { return *static_cast<BufferedFile*>(buffered.get()); }
};

TEST(BufferedFile, RandomScriptMatchesAPlainModel)
{
    std::vector<std::uint8_t> bytes = RandomBytes(600000, 1);
    // A separate copy that the script updates by hand, so every read is checked against expected
    // bytes rather than against the buffer the file itself reads and writes.
    std::vector<std::uint8_t> model = bytes;
    Reader r(bytes);
    VexFile& file = *r.buffered;
    std::int64_t position = 0;

    std::mt19937 random(42);
    std::vector<std::uint8_t> out;
    for (int step = 0; step < 3000; ++step) {
        const std::int64_t size = static_cast<std::int64_t>(model.size());
        const int action = static_cast<int>(random() % 10);
        // Reports step, action and position with a failing assertion, so the failing step of the
        // fixed-seed script can be found.
        SCOPED_TRACE(testing::Message() << "step " << step << " action " << action << " at " << position);
        if (action < 3) {
            const int origin = static_cast<int>(random() % 3);
            // Offsets run from -1000 to size + 999, shifted down by size for the end, so seeks
            // also aim before the start and past the end.
            const std::int64_t offset = static_cast<std::int64_t>(random() % (size + 2000)) - 1000 -
                                        (origin == VexFile::kFromEnd ? size : 0);
            const std::int64_t base = origin == VexFile::kFromStart      ? 0
                                      : origin == VexFile::kFromPosition ? position
                                                                         : size;
            // The model expects such seeks to be clamped into 0..size: for size 600000, a seek 700
            // past the end leaves the position at 600000.
            position = std::clamp<std::int64_t>(base + offset, 0, size);
            ASSERT_EQ(file.Seek(offset, origin), position);
        } else if (action < 9) {
            // Mostly small reads, some medium ones, a few beyond the direct-read threshold.
            const unsigned kind = random() % 10;
            // Seven in ten counts are below 400, two in ten below 98304, one in ten from 98305 up
            // to 248304.
            const std::int64_t count = kind < 7   ? random() % 400
                                       : kind < 9 ? random() % 98304
                                                  : 98305 + random() % 150000;
            out.assign(static_cast<std::size_t>(count), 0);
            const int readsBefore = r.file->reads;
            const std::int64_t got = file.Read(out.data(), count);
            // Reads stop at the end: at position 599900 of 600000 a request of 400 gets 100.
            const std::int64_t expected = std::min(count, size - position);
            ASSERT_EQ(got, expected);
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + got, model.begin() + position));
            position += got;
            ASSERT_EQ(file.Tell(), position);
            // One request never costs more than a handful of reads below.
            ASSERT_LE(r.file->reads - readsBefore, 5);
        } else {
            const std::int64_t count = 1 + random() % 300;
            std::vector<std::uint8_t> data(static_cast<std::size_t>(count));
            for (auto& b : data)
                b = static_cast<std::uint8_t>(random());
            ASSERT_EQ(file.Write(data.data(), count), count);
            // A write past the end extends the model, matching the size the file must report
            // afterwards.
            if (position + count > size)
                model.resize(static_cast<std::size_t>(position + count));
            std::copy(data.begin(), data.end(), model.begin() + position);
            position += count;
            ASSERT_EQ(file.GetSize(), static_cast<std::int64_t>(model.size()));
        }
    }
}

TEST(BufferedFile, ForwardReadingFillsEachWindowOnce)
{
    std::vector<std::uint8_t> bytes = RandomBytes(8 * kWindow, 2);
    Reader r(bytes);
    std::uint8_t out[100];
    std::int64_t total = 0;
    while (std::int64_t got = r.buffered->Read(out, sizeof out)) {
        ASSERT_EQ(std::memcmp(out, bytes.data() + total, static_cast<std::size_t>(got)), 0);
        total += got;
    }
    EXPECT_EQ(total, 8 * kWindow);
    // One read below per window: the 100-byte requests are all served from the window until it
    // runs out.
    EXPECT_EQ(r.file->reads, 8);
}

TEST(BufferedFile, BackwardReadingKeepsThePositionNearTheWindowEnd)
{
    std::vector<std::uint8_t> bytes = RandomBytes(8 * kWindow, 3);
    Reader r(bytes);
    std::uint8_t out[100];
    std::vector<std::int64_t> distances;  // read position minus window start, per new window
    for (std::int64_t p = 8 * kWindow - 100; p >= 0; p -= 100) {
        const int before = r.file->reads;
        r.buffered->Seek(p, VexFile::kFromStart);
        ASSERT_EQ(r.buffered->Read(out, 100), 100);
        ASSERT_EQ(std::memcmp(out, bytes.data() + p, 100), 0);
        // A distance is kept only when the request made the reader fetch a new window and the
        // position lies past the first kWindow bytes.
        if (r.file->reads != before && p > kWindow)
            distances.push_back(p - r.reader().WindowStart());
    }
    // After a few windows the estimate settles on "backward": each new
    // window starts about 104,857 bytes before the read position, so the
    // file is read once per that many bytes instead of per request.
    ASSERT_GE(distances.size(), 6u);
    // The first five windows are left out while the direction estimate settles.
    for (std::size_t i = 5; i < distances.size(); ++i)
        EXPECT_NEAR(static_cast<double>(distances[i]), 104857.0, 104857.0 * 0.01) << i;
    // For the whole file read backward this allows the file size divided by 104857, plus three,
    // reads below.
    EXPECT_LE(r.file->reads, static_cast<int>(8 * kWindow / 104857) + 3);
    EXPECT_LT(r.reader().Direction(), -0.99f);
}

TEST(BufferedFile, LargeReadsGoStraightToTheFile)
{
    std::vector<std::uint8_t> bytes = RandomBytes(4 * kWindow, 4);
    Reader r(bytes);
    std::vector<std::uint8_t> out(200000);
    ASSERT_EQ(r.buffered->Read(out.data(), 100), 100);  // window at 0
    const std::int64_t windowStart = r.reader().WindowStart();
    const std::uint32_t windowLength = r.reader().WindowLength();

    r.buffered->Seek(2 * kWindow, VexFile::kFromStart);
    const int before = r.file->reads;
    ASSERT_EQ(r.buffered->Read(out.data(), 100000), 100000);
    // A 100000-byte read outside the window costs one read below and leaves the window where it
    // was.
    EXPECT_EQ(r.file->reads - before, 1);
    EXPECT_EQ(r.reader().WindowStart(), windowStart);
    EXPECT_EQ(r.reader().WindowLength(), windowLength);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 2 * kWindow, 100000), 0);

    // Starting inside the window: the count covers the window part and the rest.
    r.buffered->Seek(kWindow - 1000, VexFile::kFromStart);
    ASSERT_EQ(r.buffered->Read(out.data(), 150000), 150000);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + kWindow - 1000, 150000), 0);
    EXPECT_EQ(r.buffered->Tell(), kWindow - 1000 + 150000);
}

TEST(BufferedFile, ReadsStopAtTheEnd)
{
    std::vector<std::uint8_t> bytes = RandomBytes(1000, 5);
    Reader r(bytes);
    std::uint8_t out[100];
    r.buffered->Seek(950, VexFile::kFromStart);
    // 950 + 100 passes the end of the 1000-byte file, so 50 come; the next read gets 0 and the
    // reader reports end of file.
    EXPECT_EQ(r.buffered->Read(out, 100), 50);
    EXPECT_EQ(std::memcmp(out, bytes.data() + 950, 50), 0);
    EXPECT_EQ(r.buffered->Read(out, 100), 0);
    EXPECT_TRUE(r.buffered->IsEof());
}

TEST(BufferedFile, AFileThatDeliversLessEndsTheReadWithWhatArrived)
{
    std::vector<std::uint8_t> bytes = RandomBytes(3 * kWindow, 6);
    Reader r(bytes);
    r.file->deliverLimit = 5000;  // claims more than it gives, like a failing disk
    std::vector<std::uint8_t> out(3 * kWindow);

    // 8000 are asked but the file stops at 5000, so the read returns the 5000 that arrived instead
    // of failing.
    EXPECT_EQ(r.buffered->Read(out.data(), 8000), 5000);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data(), 5000), 0);
    EXPECT_EQ(r.buffered->Tell(), 5000);
    EXPECT_EQ(r.buffered->Read(out.data(), 8000), 0);    // nothing more: no endless retry
    EXPECT_EQ(r.buffered->Read(out.data(), 200000), 0);  // direct read too
    r.buffered->Seek(100000, VexFile::kFromStart);
    // Past deliverLimit the file gives nothing from any position, and the reader returns 0 rather
    // than bytes it never got.
    EXPECT_EQ(r.buffered->Read(out.data(), 100), 0);
}

TEST(BufferedFile, AFileThatDeliversInSmallPiecesStillMakesProgress)
{
    std::vector<std::uint8_t> bytes = RandomBytes(10000, 7);
    Reader r(bytes);
    r.file->chunkLimit = 700;
    std::vector<std::uint8_t> out(3000);
    r.buffered->Seek(1234, VexFile::kFromStart);
    std::int64_t total = 0;
    // At most 20 calls; each must bring at least one byte until all 3000 arrived.
    for (int calls = 0; total < 3000 && calls < 20; ++calls) {
        const std::int64_t got = r.buffered->Read(out.data() + total, 3000 - total);
        ASSERT_GT(got, 0);
        total += got;
    }
    EXPECT_EQ(total, 3000);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 1234, 3000), 0);
}

TEST(BufferedFile, WritesReplaceWhatTheWindowHeld)
{
    std::vector<std::uint8_t> bytes(1000, 'a');
    Reader r(bytes);
    std::uint8_t out[20];
    ASSERT_EQ(r.buffered->Read(out, 20), 20);  // window holds the whole file
    r.buffered->Seek(10, VexFile::kFromStart);
    ASSERT_EQ(r.buffered->Write("XYZ", 3), 3);
    r.buffered->Seek(8, VexFile::kFromStart);
    ASSERT_EQ(r.buffered->Read(out, 7), 7);
    // Position 8 and 7 bytes cover bytes 8 to 14: two old a's, the three written bytes at 10 to
    // 12, two more a's.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), "aaXYZaa");

    r.buffered->Seek(0, VexFile::kFromEnd);
    ASSERT_EQ(r.buffered->Write("end", 3), 3);
    EXPECT_EQ(r.buffered->GetSize(), 1003);
    r.buffered->Seek(-4, VexFile::kFromEnd);
    // Seeking -4 from the end of 1003 bytes lands at 999, so a request of 10 gets the last 4: one
    // old a and the written bytes.
    ASSERT_EQ(r.buffered->Read(out, 10), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "aend");
}

TEST(BufferedFile, MapHandsOutTheFileBelow)
{
    std::vector<std::uint8_t> bytes = RandomBytes(5000, 8);
    Reader r(bytes);
    std::uint8_t out[10];
    r.buffered->Read(out, 10);
    const auto* mapped = static_cast<const std::uint8_t*>(r.buffered->Map());
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
    // Map is expected to leave the position at 0 although 10 bytes were read before it.
    EXPECT_EQ(r.buffered->Tell(), 0);
    // CreateBuffered(0) on the reader hands back the reader itself, not a new object.
    EXPECT_EQ(r.reader().CreateBuffered(0), &r.reader());
    // Closing with the mapping outstanding releases it (leak checks watch the rest).
}

}  // namespace
