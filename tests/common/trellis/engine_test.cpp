// The Trellis row loop, sliding window and interpolators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "common/trellis/trellisengine.h"
#include "common/trellis/trellispixel.h"
#include "common/trellis/trellisthreads.h"
#include "trellis_testing.h"

using namespace trellis_testing;

namespace {

// ---------------------------------------------------------------------------
// A straightforward whole-image computation of the adaptive interpolation:
// every map is computed once over the whole (border-extended) image, with no
// window, so it shows what the sliding window must reproduce.

struct Plane {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<std::uint32_t> words;
    Plane(int x, int y, int w, int h)
        : x0(x), y0(y), width(w), height(h), words(static_cast<std::size_t>(w) * h)
    {}
    std::uint32_t& At(int x, int y) { return words[static_cast<std::size_t>(y - y0) * width + (x - x0)]; }
    std::uint32_t At(int x, int y) const
    {
        return words[static_cast<std::size_t>(y - y0) * width + (x - x0)];
    }
};

// Channel c is byte c of the packed word, so channel 0 is the lowest byte; for example
// Ch(0x00112233, 1) is 0x22.
int Ch(std::uint32_t word, int c)
{
    return (word >> (8 * c)) & 255;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the tap scales and the phase
// positions below are rounded this way.
std::int64_t Round(double v)
{
    return static_cast<std::int64_t>(v >= 0 ? v + 0.5 : v - 0.5);
}

// Truncates toward zero, then steps one lower when v is negative; for example -1.5 gives -2, which
// is the window origin expected for src.y = -1.5 in the bookkeeping test.
int Floor(float v)
{
    return v < 0 ? static_cast<int>(v) - 1 : static_cast<int>(v);
}

// Applies an n by n separable kernel to a map, with the top-left tap at (x0, y0). Taps are in
// 1/16384 units, and each pair product is shifted back to that scale, so each channel's sum is a
// Q14 value. Channels at or above `channels` stay zero in the result.
std::uint32_t ReferenceConvolve(const Plane& map, int x0, int y0, const std::int32_t* xTaps,
                                const std::int32_t* yTaps, int n, int channels)
{
    std::uint32_t result = 0;
    for (int c = 0; c < channels; ++c) {
        std::int64_t sum = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                sum += Ch(map.At(x0 + i, y0 + j), c) * ((xTaps[i] * yTaps[j]) >> 14);
        // Adding half of 16384 before the shift rounds to nearest; for example a sum of 1.5 x
        // 16384 = 24576 becomes 32768 >> 14 = 2, as ConvolutionRoundsAndClamps expects.
        std::int64_t s = sum + 8192;
        // Negative sums clamp to 0 and sums above 255 x 16384 clamp to 255, so overshooting
        // kernels cannot wrap into a neighbouring byte.
        int value = s < 0 ? 0 : (s > 255 * 16384 ? 255 : static_cast<int>(s >> 14));
        result |= static_cast<std::uint32_t>(value) << (8 * c);
    }
    return result;
}

// Computes four maps over the whole border-extended source: the pixels, an edge strength and lower
// and upper envelopes. It then walks each destination pixel in fixed point, smooths the three
// derived maps and the pixels with the B-spline, and takes a Lanczos value from the pixels. The
// Lanczos and B-spline values are blended by edge strength, and the result is pushed along the
// S-curve inside the envelope.
TestImage ReferenceAdaptive(const TestImage& image, const TrellisSourceRect& src, int dw, int dh,
                            const TrellisParams& settings)
{
    const int channels = image.channels;
    TrellisGeometry g;
    // The test goes on after a failed EXPECT, so a bad geometry shows up as both this failure and
    // a mismatch.
    EXPECT_TRUE(ComputeTrellisGeometry(src, dw, dh, g));
    const int P = g.phases, bits = g.bits;
    const auto bspline = trellis::BuildBSplineKernel(P);
    const auto lanczos = trellis::BuildLanczosKernel(P);
    const auto curve = trellis::BuildRaisedSineCurve(P);
    // The settings become Q14 weights: a and b weigh the axis neighbours, and ad and bd are 0.7 of
    // them for the diagonals. For example, a = 11469 gives ad = 8028.
    const int a = static_cast<int>(Round(settings.m_edgeWeight * 16384.0));
    const int ad = static_cast<int>(static_cast<float>(a) * 0.7f);
    const int b = static_cast<int>(Round(settings.m_strength * 16384.0));
    const int bd = static_cast<int>(static_cast<float>(b) * 0.7f);
    // The cone holds 25 weights, read at (dy + 2) x 5 + dx + 2 over a 5 by 5 neighbourhood; zero
    // weights are skipped below.
    const auto cone = trellis::BuildConeKernel(static_cast<int>(Round(settings.m_sensitivity * 16384.0)));

    // Border-extended source, with room for every neighbourhood.
    const int px0 = Floor(src.x) - 40, py0 = Floor(src.y) - 40;
    const int pw = static_cast<int>(src.width) + 80, ph = static_cast<int>(src.height) + 80;
    // Every pixel of the extended plane comes from image.Clamped, so samples beyond the image
    // repeat its border.
    Plane pixels(px0, py0, pw, ph), edge(px0, py0, pw, ph), lower(px0, py0, pw, ph), upper(px0, py0, pw, ph);
    for (int y = py0; y < py0 + ph; ++y)
        for (int x = px0; x < px0 + pw; ++x)
            pixels.At(x, y) = image.Clamped(x, y);
    // The edge map leaves its outermost ring at zero, because each value needs all eight
    // neighbours inside the plane.
    for (int y = py0 + 1; y < py0 + ph - 1; ++y) {
        for (int x = px0 + 1; x < px0 + pw - 1; ++x) {
            for (int c = 0; c < channels; ++c) {
                auto p = [&](int dx, int dy) { return Ch(pixels.At(x + dx, y + dy), c); };
                // d1 is a weighted sum of absolute differences across the centre in four
                // directions. d2 is the magnitude of a weighted neighbour sum minus 4(b + bd)
                // times the centre, which is zero on flat or linear ramps. The edge value is the
                // larger of the two.
                int d1 = a * std::abs(p(0, -1) - p(0, 1)) + a * std::abs(p(-1, 0) - p(1, 0)) +
                         ad * std::abs(p(-1, -1) - p(1, 1)) + ad * std::abs(p(1, -1) - p(-1, 1));
                int d2 = std::abs(b * (p(0, -1) + p(-1, 0) + p(1, 0) + p(0, 1)) +
                                  bd * (p(-1, -1) + p(1, -1) + p(-1, 1) + p(1, 1)) - 4 * (b + bd) * p(0, 0));
                int e = std::max(d1, d2);
                // 4177920 is 255 x 16384, so stronger responses saturate at 255; a step of 10 with
                // a = 11469 gives 10 x (11469 + 2 x 8028) >> 14 = 16.
                int value = e > 4177920 ? 255 : e >> 14;
                edge.At(x, y) |= static_cast<std::uint32_t>(value) << (8 * c);
            }
        }
    }
    // The envelope maps leave a two-pixel ring at zero, because each value reads the full 5 by 5
    // cone.
    for (int y = py0 + 2; y < py0 + ph - 2; ++y) {
        for (int x = px0 + 2; x < px0 + pw - 2; ++x) {
            for (int c = 0; c < channels; ++c) {
                int v = Ch(pixels.At(x, y), c);
                // Both bounds start at the centre value in Q14. Each neighbour with weight w
                // offers centre + w/16384 of its difference, and the lowest and highest offers are
                // kept; a brighter neighbour at weight 12780 raises 100 by 10 x 12780 / 16384 to
                // 107.
                int lo = v * 16384, hi = v * 16384;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        int w = cone[(dy + 2) * 5 + dx + 2];
                        if (w == 0)
                            continue;
                        int t = v * 16384 + w * (Ch(pixels.At(x + dx, y + dy), c) - v);
                        lo = std::min(lo, t);
                        hi = std::max(hi, t);
                    }
                }
                // The shift truncates the Q14 bound to a whole byte.
                lower.At(x, y) |= static_cast<std::uint32_t>(lo >> 14) << (8 * c);
                upper.At(x, y) |= static_cast<std::uint32_t>(hi >> 14) << (8 * c);
            }
        }
    }

    // Positions exactly as the engine steps them.
    const int extra = bits - 4;
    // Both source extents are measured in phase units, so one source pixel spans P steps.
    const std::int64_t hs = Round(src.height * static_cast<float>(P));
    const std::int64_t ws = Round(static_cast<float>(P) * src.width);
    // The first destination centre sits at src.x + (scale - 1) / 2, where scale is src.width / dw.
    // For example, a 10-pixel source to 20 columns gives -0.25 pixels, that is Round(-0.25 P)
    // phases.
    const std::int64_t x0 =
        Round(P * (src.x + (static_cast<double>(src.width / static_cast<float>(dw)) - 1.0) * 0.5));
    const std::int64_t y0 =
        Round(P * (src.y + (static_cast<double>(src.height / static_cast<float>(dh)) - 1.0) * 0.5));

    TestImage out(dw, dh, channels);
    for (int r = 0; r < dh; ++r) {
        // The per-row step carries bits - 4 extra fraction bits and is multiplied by r before
        // shifting back, so its truncation error does not build up down a tall image.
        std::int64_t y = y0 + ((((hs << extra) / dh) * r) >> extra);
        for (int i = 0; i < dw; ++i) {
            std::int64_t x = x0 + ((((ws << extra) / dw) * i) >> extra);
            // The arithmetic shift floors negative positions. Masking with P - 1 splits the
            // integer part from the phase only when P equals 1 << bits.
            int xi = static_cast<int>(x >> bits), yi = static_cast<int>(y >> bits);
            int fx = static_cast<int>(x & (P - 1)), fy = static_cast<int>(y & (P - 1));
            // Each phase owns four consecutive B-spline taps, starting one pixel left of xi, and
            // six Lanczos taps, starting two pixels left.
            const std::int32_t* bx = &bspline[fx * 4];
            const std::int32_t* by = &bspline[fy * 4];
            // The envelopes and the edge map are smoothed at the same phase as the pixels, so all
            // of them describe the same destination point.
            std::uint32_t mx = ReferenceConvolve(upper, xi - 1, yi - 1, bx, by, 4, channels);
            std::uint32_t mn = ReferenceConvolve(lower, xi - 1, yi - 1, bx, by, 4, channels);
            std::uint32_t gw = ReferenceConvolve(edge, xi - 1, yi - 1, bx, by, 4, channels);
            std::uint32_t bw = ReferenceConvolve(pixels, xi - 1, yi - 1, bx, by, 4, channels);
            std::uint32_t lw =
                ReferenceConvolve(pixels, xi - 2, yi - 2, &lanczos[fx * 6], &lanczos[fy * 6], 6, channels);
            std::uint32_t word = 0;
            for (int c = 0; c < channels; ++c) {
                int l = Ch(lw, c), bb = Ch(bw, c), g8 = Ch(gw, c);
                // With g8 = 0 the value is pure Lanczos; as g8 grows toward 256 the value moves
                // toward the B-spline, in steps of 1/256.
                int v = ((256 * l + (bb - l) * g8) >> 8) & 255;
                int lo = Ch(mn, c), hi = Ch(mx, c);
                // When the bounds cross they meet at their mean, which leaves a flat envelope and
                // skips the refinement.
                if (lo > hi)
                    lo = hi = (lo + hi) >> 1;
                // Only values strictly inside an envelope that is not flat are refined; the others
                // pass through unchanged.
                if (!(v < lo || v > hi || lo == hi)) {
                    int range = hi - lo;
                    // k is the refinement strength in Q14. For g8 = 0 it is (32768 x 1638) >> 14 =
                    // 3276, and for g8 = 255 it is (49088 x 17958) >> 14 = 53803, just over three
                    // whole passes.
                    int k = ((64 * g8 + 32768) * (64 * g8 + 1638)) >> 14;
                    // t is the value's place within the envelope in Q14; v = 64 in 0..255 gives 64
                    // x 16384 / 255 = 4112.
                    int t = ((v - lo) << 14) / range;
                    // Each whole 16384 of k is one full pass through the curve, and the remainder
                    // blends toward one more pass. The table index takes the top bits of t.
                    for (; k > 16384; k -= 16384)
                        t = curve[t >> (14 - bits)];
                    t += ((curve[t >> (14 - bits)] - t) * k) >> 14;
                    // t is mapped back onto lo..hi and clamped to a byte.
                    v = std::clamp(lo + ((t * range) >> 14), 0, 255);
                }
                word |= static_cast<std::uint32_t>(v) << (8 * c);
            }
            out.At(i, r) = word;
        }
    }
    return out;
}

::testing::AssertionResult SameImage(const TestImage& expected, const TestImage& actual)
{
    // Size differences fail at once. Otherwise words are compared under expected.Mask(), so bytes
    // above the channel count are ignored; the first five differing pixels are listed, then the
    // total.
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "sizes differ";
    int differences = 0;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            std::uint32_t e = expected.At(x, y) & expected.Mask(), a = actual.At(x, y) & expected.Mask();
            if (e != a && ++differences <= 5)
                failure << "(" << x << ", " << y << "): expected " << std::hex << e << " got " << a
                        << std::dec << "; ";
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << differences << " pixels differ";
}

// Every mode the engine accepts, iterated by the tests that must hold for all of them.
const int kAllModes[] = {kTrellisNearest, kTrellisCubic, kTrellisBSpline, kTrellisLanczos, kTrellisAdaptive};

// ---------------------------------------------------------------------------

TEST(TrellisEngineTest, FlatImageStaysExactlyFlat)
{
    struct Size {
        int srcW, srcH, dstW, dstH;
    };
    // The cases cover equal size, enlargement by several ratios, reduction, and axes scaled by
    // different amounts.
    const Size sizes[] = {
        {12, 9, 12, 9},   // 1x
        {12, 9, 18, 14},  // 1.5x
        {12, 9, 24, 18},  // 2x
        {12, 9, 48, 36},  // 4x
        {24, 18, 10, 7},  // reduction
        {12, 9, 41, 11},  // stretched one way
    };
    // The colours include all-zero, all-255 and mixed extremes; with fewer channels the upper
    // bytes fall outside the comparison mask.
    const std::uint32_t colours[] = {Word(0, 0, 0, 0), Word(255, 255, 255, 255), Word(200, 17, 255, 1)};
    for (int channels : {1, 3, 4}) {
        for (std::uint32_t colour : colours) {
            for (const Size& s : sizes) {
                TestImage flat = Flat(s.srcW, s.srcH, channels, colour);
                for (int mode : kAllModes) {
                    SCOPED_TRACE(::testing::Message()
                                 << channels << " channels, colour " << std::hex << colour << std::dec << ", "
                                 << s.dstW << "x" << s.dstH << ", mode " << mode);
                    TestImage out = Resample(flat, s.dstW, s.dstH, mode);
                    // A flat image must come out exactly flat, byte for byte, so no kernel's
                    // rounding may drift, even at 255.
                    ASSERT_TRUE(SameImage(Flat(s.dstW, s.dstH, channels, colour), out));
                }
            }
        }
    }
}

// At 1x each destination centre lands on a source centre at phase zero, so kernels that pass
// samples through must return the source unchanged; the B-spline and adaptive modes are not
// listed.
TEST(TrellisEngineTest, EqualSizeReproducesTheSourceWithInterpolatingKernels)
{
    TestImage image = MakeTexturedImage(23, 17, 3);
    for (int mode : {kTrellisNearest, kTrellisCubic, kTrellisLanczos}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(SameImage(image, Resample(image, 23, 17, mode)));
    }
}

TEST(TrellisEngineTest, MirroredInputGivesMirroredOutput)
{
    TestImage image = MakeTexturedImage(21, 19, 3, 7);
    for (int factor : {2, 4}) {
        int dw = image.width * factor, dh = image.height * factor;
        for (int mode : kAllModes) {
            SCOPED_TRACE(::testing::Message() << factor << "x, mode " << mode);
            TestImage out = Resample(image, dw, dh, mode);
            // Resampling the mirrored image must give the mirrored output, which checks that
            // positions are placed symmetrically about the centre and that every map treats left
            // and right alike.
            EXPECT_TRUE(SameImage(MirrorX(out), Resample(MirrorX(image), dw, dh, mode)));
            EXPECT_TRUE(SameImage(MirrorY(out), Resample(MirrorY(image), dw, dh, mode)));
        }
    }
}

TEST(TrellisEngineTest, TransposedInputGivesTransposedOutput)
{
    // The source is square, so the transposed output keeps the same destination size and can be
    // compared word for word.
    TestImage image = MakeTexturedImage(20, 20, 4, 3);
    for (int factor : {2, 3, 4}) {
        for (int mode : kAllModes) {
            SCOPED_TRACE(::testing::Message() << factor << "x, mode " << mode);
            int size = 20 * factor;
            EXPECT_TRUE(SameImage(Transpose(Resample(image, size, size, mode)),
                                  Resample(Transpose(image), size, size, mode)));
        }
    }
}

TEST(TrellisEngineTest, SlidingWindowMatchesWholeImageComputation)
{
    // Tall enough that the window moves many times; sub-rectangles and
    // uneven ratios included. On several threads the next window is made in
    // a second set of maps while rows are made, and the wide picture's maps
    // move in several strips of columns.
    TestImage image = MakeTexturedImage(37, 420, 3, 11);
    TestImage wide = MakeTexturedImage(600, 200, 3, 5);
    struct Case {
        const TestImage* image;
        TrellisSourceRect src;
        int dw, dh;
    };
    // Integer ratios, an uneven ratio, a fractional sub-rectangle and a wide picture whose maps
    // are split into column strips.
    const Case cases[] = {
        {&image, {0, 0, 37, 420}, 74, 840},
        {&image, {0, 0, 37, 420}, 148, 1680},
        {&image, {0, 0, 37, 420}, 93, 1111},
        {&image, {3.5f, 10.25f, 30.0f, 380.5f}, 71, 1013},
        {&wide, {0, 0, 600, 200}, 1203, 807},
    };
    // Only the three preset weights are copied; the reference reads the same fields from params.
    const auto generic = GenericPreset();
    for (const Case& c : cases) {
        TestImage reference;
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(::testing::Message() << c.dw << "x" << c.dh << ", " << threads << " threads");
            // The thread count outlives this test, so it is put back to 0 after the loop.
            trellis::SetRunThreads(threads);
            MemoryParams params(*c.image, c.dw, c.dh);
            params.m_srcRect = c.src;
            params.m_sensitivity = generic.m_sensitivity;
            params.m_edgeWeight = generic.m_edgeWeight;
            params.m_strength = generic.m_strength;
            ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
            // The reference is computed once per case, on the one-thread pass, and every thread
            // count is compared against it.
            if (threads == 1)
                reference = ReferenceAdaptive(*c.image, c.src, c.dw, c.dh, params);
            EXPECT_TRUE(SameImage(reference, params.m_output));
            // Every source row is read once: the window keeps what it still needs.
            EXPECT_EQ(params.m_sourceRowsRead, params.m_highestIndex - params.m_lowestIndex + 1);
        }
    }
    trellis::SetRunThreads(0);
}

TEST(TrellisEngineTest, TheWindowMovesIntoASecondSetOfMapsOnlyWithThreadsAndSmallMaps)
{
    // With threads the next window is made in a second set of maps while
    // rows are made (the bytes are compared above and in the recorded
    // table); alone, or with maps too large to have twice, there is one set.
    const TestImage narrow = MakeTexturedImage(37, 120, 3, 3);
    // At 20000 columns even eight threads do not get a second set of maps, because that set would
    // be too large.
    const TestImage huge = MakeTexturedImage(20000, 80, 1, 3);
    struct Case {
        const TestImage* image;
        int threads;
        bool twoSets;
    };
    const Case cases[] = {{&narrow, 1, false}, {&narrow, 3, true}, {&narrow, 8, true}, {&huge, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image->width << " wide, " << c.threads << " threads");
        trellis::SetRunThreads(c.threads);
        MemoryParams params(*c.image, c.image->width * 2, c.image->height * 2);
        // Setup alone decides m_twoMapSets; no rows are run.
        TrellisEngine engine(params);
        ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
        EXPECT_EQ(engine.m_twoMapSets, c.twoSets);
    }
    trellis::SetRunThreads(0);
}

// A run started at m_row must produce the same bytes from that row on as an uninterrupted run. The
// start rows include the first window and the final row.
TEST(TrellisEngineTest, ResumingAtARowGivesTheSameRows)
{
    TestImage image = MakeTexturedImage(30, 300, 3, 5);
    const int dw = 75, dh = 750;
    TestImage whole = Resample(image, dw, dh, kTrellisAdaptive);
    for (int start : {1, 37, 401, 749}) {
        SCOPED_TRACE(start);
        MemoryParams params(image, dw, dh);
        params.m_row = start;
        ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
        EXPECT_EQ(params.m_row, dh);
        // The first row handed on must be the start row, so the rows before it are skipped, not
        // recomputed and put.
        ASSERT_EQ(params.m_rowsPut.front(), start);
        for (int y = start; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(params.m_output.At(x, y), whole.At(x, y)) << x << ", " << y;
    }
}

// Notes the run's calls to its row source and sink in the order they come
// (both come from the thread that runs the engine).
class RecordingParams : public MemoryParams {
public:
    using MemoryParams::MemoryParams;
    // One call to the row source (put false) or the row sink (put true), with its row number;
    // operator== lets whole call lists be compared.
    struct Call {
        bool put = false;  // false: a source row
        int row = 0;
        bool operator==(const Call&) const = default;
    };
    bool GetSourceRow(int i, std::uint8_t* out) override
    {
        // The call is recorded before delegating, so refused calls are recorded too.
        m_calls.push_back({false, i});
        return MemoryParams::GetSourceRow(i, out);
    }
    bool PutRow(int row, const std::uint32_t* pixels) override
    {
        m_calls.push_back({true, row});
        return MemoryParams::PutRow(row, pixels);
    }
    // Filled without locking, which relies on both calls coming from the engine's own thread, as
    // the class comment says.
    std::vector<Call> m_calls;
};

// The first batches of a run are short and grow, so with threads the first
// rows are handed on before the window first moves, as with one thread,
// rather than after the rows of a whole window position were made. On
// every thread count each source row is read once, in order, every row is
// handed on once, in order, and the rows are the same.
TEST(TrellisEngineTest, TheFirstRowsGoOnBeforeTheWindowMovesAndEveryRowComesOnceInOrder)
{
    const TestImage image = MakeTexturedImage(40, 300, 3, 9);
    const int dw = 160, dh = 1200;
    TrellisGeometry geometry;
    ASSERT_TRUE(ComputeTrellisGeometry({0, 0, 40, 300}, dw, dh, geometry));
    TestImage reference;
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        trellis::SetRunThreads(threads);
        RecordingParams params(image, dw, dh);
        ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
        std::vector<int> reads;
        std::vector<int> puts;
        for (const RecordingParams::Call& call : params.m_calls)
            (call.put ? puts : reads).push_back(call.row);
        const auto firstPut = std::find_if(params.m_calls.begin(), params.m_calls.end(),
                                           [](const RecordingParams::Call& call) { return call.put; });
        // The number of calls before the first put equals the number of source reads before it,
        // which must be exactly the first window's rows.
        EXPECT_EQ(firstPut - params.m_calls.begin(), geometry.windowRows)
            << "only the first window's rows are read before the first row goes on";
        ASSERT_FALSE(reads.empty());
        // Reads must be consecutive rows, so no source row is read twice or skipped.
        for (std::size_t i = 1; i < reads.size(); ++i)
            ASSERT_EQ(reads[i], reads[i - 1] + 1) << "source read " << i;
        // Exactly dh puts, the n-th being row n, on every thread count.
        ASSERT_EQ(puts.size(), std::size_t(dh));
        for (int row = 0; row < dh; ++row)
            ASSERT_EQ(puts[std::size_t(row)], row);
        if (threads == 1)
            reference = params.m_output;
        else
            EXPECT_TRUE(SameImage(reference, params.m_output));
    }
    trellis::SetRunThreads(0);
}

TEST(TrellisEngineTest, ReductionUsesTheCubicKernelWhateverIsAsked)
{
    TestImage image = MakeTexturedImage(40, 30, 3, 2);
    // 40 to 25 reduces the width while 30 to 45 enlarges the height; once any axis is reduced,
    // every mode must equal the cubic output.
    TestImage cubic = Resample(image, 25, 45, kTrellisCubic);
    for (int mode : kAllModes)
        EXPECT_TRUE(SameImage(cubic, Resample(image, 25, 45, mode))) << mode;
}

TEST(TrellisEngineTest, WindowAndProgressBookkeeping)
{
    TestImage image = MakeTexturedImage(50, 40, 3);
    MemoryParams params(image, 100, 80);
    params.m_srcRect = {2.5f, -1.5f, 45.0f, 38.0f};
    ASSERT_TRUE(RunTrellis(&params, kTrellisAdaptive));
    // The window is set once for the run. Its origin lies 32 pixels before Floor of the source
    // corner on each axis: 2 - 32 and Floor(-1.5) - 32 = -34.
    EXPECT_EQ(params.m_windowCalls, 1);
    EXPECT_EQ(params.m_windowX0, 2 - 32);
    EXPECT_EQ(params.m_windowY0, -2 - 32);
    EXPECT_EQ(params.m_windowWidth, 112);  // 45 + 64, to a multiple of 8
    EXPECT_EQ(params.m_windowRows, 102);   // floor(38 + 64)
    EXPECT_GE(params.m_lowestIndex, -1);
    EXPECT_EQ(params.m_row, 80);
    // Both progress counters reach width x height once the run completes.
    EXPECT_EQ(params.m_pixelsDone, 100 * 80);
    EXPECT_EQ(params.m_pixelsTotal, 100 * 80);
    std::vector<int> expected(80);
    for (int i = 0; i < 80; ++i)
        expected[i] = i;
    EXPECT_EQ(params.m_rowsPut, expected);
}

// ---------------------------------------------------------------------------
// Stops and failures.

TEST(TrellisEngineTest, AbortHandsOnExactlyTheRowsBeforeOnEveryThreadCount)
{
    // The small picture fits one window, so all its rows are made in one
    // batch; the tall one moves the window many times, so with several
    // threads an abort meets a batch still being made.
    struct Shape {
        // The destination size, the image size and the rows at which the abort is raised.
        int width, height, dstWidth, dstHeight;
        std::vector<int> abortRows;
    };
    // The abort rows include the very first row, row 1, the last row, and rows inside a later
    // window position.
    const Shape shapes[] = {
        {20, 20, 40, 40, {0, 1, 17, 39}},
        {20, 400, 40, 800, {0, 1, 150, 151, 420, 799}},
    };
    for (const Shape& shape : shapes) {
        TestImage image = MakeTexturedImage(shape.width, shape.height, 3);
        for (int threads : {1, 3, 8})
            for (bool antiAliasing : {false, true}) {
                for (int abortRow : shape.abortRows) {
                    SCOPED_TRACE(::testing::Message() << shape.height << " rows, abort at " << abortRow << " aa "
                                                      << antiAliasing << " threads " << threads);
                    trellis::SetRunThreads(threads);
                    MemoryParams params(image, shape.dstWidth, shape.dstHeight);
                    params.m_bAntiAliasing = antiAliasing;
                    params.m_abortAtRow = abortRow;
                    // An abort fails the run, leaves m_row at the aborting row and hands on
                    // exactly the rows before it, in order, with or without anti-aliasing.
                    EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
                    EXPECT_EQ(params.m_row, abortRow);
                    ASSERT_EQ(static_cast<int>(params.m_rowsPut.size()), abortRow);
                    for (int i = 0; i < abortRow; ++i)
                        EXPECT_EQ(params.m_rowsPut[i], i);
                }
            }
    }
    trellis::SetRunThreads(0);
}

TEST(TrellisEngineTest, RefusedRowsStopTheRunOnEveryThreadCount)
{
    // A refused destination row stops at that row; a refused source row stops
    // at the first row it would feed, with every row before it handed on.
    TestImage image = MakeTexturedImage(20, 400, 3);
    // The row at which each refused-source case stops with one thread; the other thread counts
    // must stop at the same row.
    int rowsWithOneThread[2] = {-1, -1};
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        trellis::SetRunThreads(threads);
        for (int refusePutAt : {0, 12, 333}) {
            MemoryParams params(image, 40, 800);
            params.m_refusePutAt = refusePutAt;
            EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
            EXPECT_EQ(params.m_row, refusePutAt);
            // The refused row is still recorded in m_rowsPut, so there are refusePutAt + 1
            // entries, while m_row stays at the refused row.
            ASSERT_EQ(static_cast<int>(params.m_rowsPut.size()), refusePutAt + 1);
            for (int i = 0; i <= refusePutAt; ++i)
                EXPECT_EQ(params.m_rowsPut[i], i);
        }
        // The first window takes 240 source rows, the second more than 10.
        const int refusals[2] = {150, 250};
        for (int k = 0; k < 2; ++k) {
            MemoryParams params(image, 40, 800);
            params.m_refuseSourceAfter = refusals[k];
            EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
            if (threads == 1)
                rowsWithOneThread[k] = params.m_row;
            EXPECT_EQ(params.m_row, rowsWithOneThread[k]);
            // A refusal at 150 falls inside the first window, so no row goes out; at 250 the first
            // window's rows are handed on first.
            EXPECT_EQ(params.m_row == 0, k == 0);
            ASSERT_EQ(static_cast<int>(params.m_rowsPut.size()), params.m_row);
            for (int i = 0; i < params.m_row; ++i)
                EXPECT_EQ(params.m_rowsPut[i], i);
        }
    }
    trellis::SetRunThreads(0);
}

// Drives Setup and RunRows directly, so m_error can be read after the failure.
TEST(TrellisEngineTest, RefusedSourceRowEndsTheRunWithTheErrorSet)
{
    TestImage image = MakeTexturedImage(20, 400, 3);
    for (int refuseAfter : {0, 5, 300}) {
        SCOPED_TRACE(refuseAfter);
        MemoryParams params(image, 40, 800);
        params.m_refuseSourceAfter = refuseAfter;
        TrellisEngine engine(params);
        ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
        engine.RunRows(kTrellisAdaptive);
        EXPECT_EQ(engine.m_error, -1);
        EXPECT_LT(params.m_row, 800);
        EXPECT_EQ(static_cast<int>(params.m_rowsPut.size()), params.m_row);
        // Refusals below 100 lie inside the first window, so no destination row can be made.
        if (refuseAfter < 100) {
            EXPECT_EQ(params.m_row, 0);
        }
    }
}

TEST(TrellisEngineTest, RefusedHandOnStopsAtThatRow)
{
    TestImage image = MakeTexturedImage(20, 20, 1);
    MemoryParams params(image, 30, 30);
    params.m_refusePutAt = 12;
    EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
    EXPECT_EQ(params.m_row, 12);
    // Rows 0 to 12 were offered and row 12 was refused, so there are 13 entries and m_row stays at
    // 12.
    EXPECT_EQ(static_cast<int>(params.m_rowsPut.size()), 13);
}

TEST(TrellisEngineTest, UnusableParametersProduceNoRow)
{
    TestImage image = MakeTexturedImage(10, 10, 3);
    struct Case {
        const char* what;
        TrellisSourceRect src;
        int dw, dh, mode, channels;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case breaks one parameter: destination size, source size, a NaN extent, the mode range
    // or the channel count.
    const Case cases[] = {
        {"zero destination width", {0, 0, 10, 10}, 0, 20, 4, 3},
        {"zero destination height", {0, 0, 10, 10}, 20, 0, 4, 3},
        {"negative destination", {0, 0, 10, 10}, -20, 20, 4, 3},
        {"zero source width", {0, 0, 0, 10}, 20, 20, 4, 3},
        {"zero source height", {0, 0, 10, 0}, 20, 20, 4, 3},
        {"source not a number", {0, 0, nan, 10}, 20, 20, 4, 3},
        {"mode below range", {0, 0, 10, 10}, 20, 20, -1, 3},
        {"mode above range", {0, 0, 10, 10}, 20, 20, 5, 3},
        {"no channels", {0, 0, 10, 10}, 20, 20, 4, 0},
        {"five channels", {0, 0, 10, 10}, 20, 20, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryParams params(image, c.dw, c.dh);
        params.m_srcRect = c.src;
        params.m_channels = c.channels;
        // Starting at row 3 shows that a refused setup leaves m_row untouched instead of resetting
        // it.
        params.m_row = 3;
        TrellisEngine engine(params);
        EXPECT_FALSE(engine.Setup(c.mode));
        EXPECT_EQ(engine.m_error, -1);

        EXPECT_FALSE(RunTrellis(&params, c.mode));
        EXPECT_EQ(params.m_row, 3);
        EXPECT_TRUE(params.m_rowsPut.empty());
        EXPECT_EQ(params.m_sourceRowsRead, 0);
    }
    // A null parameter block fails as well.
    EXPECT_FALSE(RunTrellis(nullptr, kTrellisAdaptive));
}

TEST(TrellisEngineTest, ExceptionFromTheRowSinkDoesNotEscape)
{
    struct ThrowingParams : MemoryParams {
        using MemoryParams::MemoryParams;
        bool PutRow(int row, const std::uint32_t* pixels) override
        {
            // Throws on the fifth row, after rows 0 to 3 have been stored.
            if (row == 4)
                throw std::runtime_error("disk full");
            return MemoryParams::PutRow(row, pixels);
        }
    };
    TestImage image = MakeTexturedImage(10, 10, 3);
    ThrowingParams params(image, 20, 20);
    EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
    // The exception becomes a failed run, with m_row at the row whose hand-on threw.
    EXPECT_EQ(params.m_row, 4);
}

TEST(TrellisEngineTest, ExceptionFromTheRowSourceWhileRowsAreMadeDoesNotEscape)
{
    // The next window's source rows are read while the threads make the
    // rows of the window before: a row source that throws then fails the
    // run with the rows handed on so far in order and no thread still
    // writing into the engine's buffers.
    struct ThrowingSource : MemoryParams {
        using MemoryParams::MemoryParams;
        int throwAfter = 0;
        bool GetSourceRow(int i, std::uint8_t* out) override
        {
            // m_sourceRowsRead counts the rows already read through the base class, so the throw
            // comes at the first read past throwAfter.
            if (m_sourceRowsRead >= throwAfter)
                throw std::runtime_error("source gone");
            return MemoryParams::GetSourceRow(i, out);
        }
    };
    TestImage image = MakeTexturedImage(20, 400, 3);
    for (int threads : {1, 2, 8}) {
        // The first window takes 240 source rows; later moves fewer.
        for (int throwAfter : {250, 300}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, throw after " << throwAfter);
            trellis::SetRunThreads(threads);
            ThrowingSource params(image, 40, 800);
            params.throwAfter = throwAfter;
            EXPECT_FALSE(RunTrellis(&params, kTrellisAdaptive));
            EXPECT_LT(params.m_row, 800);
            // After the throw, the rows handed on must still be a gap-free prefix that matches
            // m_row.
            ASSERT_EQ(static_cast<int>(params.m_rowsPut.size()), params.m_row);
            for (int i = 0; i < params.m_row; ++i)
                EXPECT_EQ(params.m_rowsPut[i], i);
        }
    }
    trellis::SetRunThreads(0);
}

// ---------------------------------------------------------------------------

TEST(TrellisEngineTest, StronglyStretchedAxisKeepsItsPositions)
{
    // 4096 phases with 3000 columns: the column step no longer fits 32 bits.
    TestImage image(3000, 10, 1);
    for (int x = 0; x < 3000; ++x)
        for (int y = 0; y < 10; ++y)
            image.At(x, y) = static_cast<std::uint32_t>((x * 7 + y * 50) % 251);
    // 10 rows to 320 rows at an unchanged width of 3000 columns.
    MemoryParams params(image, 3000, 320);
    ASSERT_TRUE(RunTrellis(&params, kTrellisNearest));
    for (int r = 0; r < 320; ++r) {
        // Destination row r has its centre at (r + 0.5) x 10 / 320 source rows, which is (2r + 1)
        // x 10 / 640; row 31 gives 0 and row 32 gives 1. The min keeps the last row in range.
        int sourceRow = std::min(9, (2 * r + 1) * 10 / 640);  // pixel centres, nearest
        for (int x = 0; x < 3000; ++x)
            ASSERT_EQ(params.m_output.At(x, r), image.At(x, sourceRow)) << x << ", " << r;
    }
}

TEST(TrellisEngineTest, RepeatedRunsGiveIdenticalBytes)
{
    TestImage image = MakeTexturedImage(60, 50, 3, 9);
    // Each preset is run twice on the same input, and the two outputs must match exactly.
    for (const auto& preset : {GenericPreset(), TextPreset(), GrainedPreset()}) {
        TestImage first = Resample(image, 150, 125, kTrellisAdaptive, &preset);
        TestImage second = Resample(image, 150, 125, kTrellisAdaptive, &preset);
        EXPECT_TRUE(SameImage(first, second));
    }
}

// ---------------------------------------------------------------------------
// Single-pixel building blocks with values worked out by hand.

TEST(TrellisPixelTest, RefineEdgeFollowsTheSCurve)
{
    // 128 phases, so the bits argument below is 7.
    const auto curve = trellis::BuildRaisedSineCurve(128);
    // k = 3276 at e = 0; t = 4112 -> curve[32] = 2399 -> 4112 - 343 = 3769 -> 58.
    EXPECT_EQ(trellis::RefineEdge<1>(64, 0, 255, 0, curve.data(), 7), 58u);
    // Stronger edges push further toward the bound, on both sides.
    EXPECT_LT(trellis::RefineEdge<1>(64, 0, 255, 255, curve.data(), 7), 58u);
    // 191 mirrors 64 about the centre of 0..255, so a strong edge pushes it up by the same amount
    // that 64 is pushed down.
    EXPECT_GT(trellis::RefineEdge<1>(191, 0, 255, 255, curve.data(), 7), 197u);
    // The midpoint is a fixed point of the curve.
    EXPECT_EQ(trellis::RefineEdge<1>(100, 50, 150, 200, curve.data(), 7), 100u);
    // Outside the envelope, or a flat envelope: unchanged.
    EXPECT_EQ(trellis::RefineEdge<1>(40, 50, 150, 200, curve.data(), 7), 40u);
    EXPECT_EQ(trellis::RefineEdge<1>(160, 50, 150, 200, curve.data(), 7), 160u);
    EXPECT_EQ(trellis::RefineEdge<1>(90, 90, 90, 200, curve.data(), 7), 90u);
    // The strongest edge (k = 53803): three whole passes through the curve,
    // then a blend of 4651 / 16384 toward a fourth. From t = 4112 the passes
    // give 2399, 787, 89, and the blend 89 + ((0 - 89) x 4651 >> 14) = 63,
    // which rounds down to the lower bound; the blend's shift of a negative
    // product must round toward minus infinity.
    EXPECT_EQ(trellis::RefineEdge<1>(64, 0, 255, 255, curve.data(), 7), 0u);
    // From t = 12271: 13841, 15417, 16227, blend 16268 -> 253.
    EXPECT_EQ(trellis::RefineEdge<1>(191, 0, 255, 255, curve.data(), 7), 253u);
    // A narrow envelope: t = 3276 -> 1494, 297, 10, blend 7 -> the lower bound.
    EXPECT_EQ(trellis::RefineEdge<1>(100, 90, 140, 255, curve.data(), 7), 90u);
    // Crossed bounds meet in the middle, leaving a flat envelope.
    EXPECT_EQ(trellis::RefineEdge<1>(100, 120, 80, 200, curve.data(), 7), 100u);
    // Channels are independent; untouched bytes stay.
    std::uint32_t pixel = Word(64, 40, 9, 200);
    // Channel 0 refines to 58 as in the one-channel case. Channel 1 lies below its envelope of
    // 50..150, channel 2 has a flat envelope, and byte 3 is beyond the three channels, so all
    // three stay as they were.
    std::uint32_t refined =
        trellis::RefineEdge<3>(pixel, Word(0, 50, 9), Word(255, 150, 9), 0, curve.data(), 7);
    EXPECT_EQ(refined, Word(58, 40, 9, 200));
}

TEST(TrellisPixelTest, ConvolutionRoundsAndClamps)
{
    // Two taps of one half each in Q14, so the product per map word is a quarter.
    const std::int32_t half[2] = {8192, 8192};
    std::uint32_t map[4] = {Word(1, 255, 0), Word(2, 255, 0), Word(1, 255, 0), Word(2, 255, 0)};
    // Four quarters of (1, 2, 1, 2) = 1.5, rounded up.
    EXPECT_EQ((trellis::Convolve2D<3, 2>(map, 0, 0, 2, half, half)), Word(2, 255, 0));
    // The taps sum to 16384, but the first overshoots. Channel 0 sums 2 x 255 x 10000 = 5100000,
    // above 255 x 16384, so it clamps to 255. Channel 1 sums 2 x 255 x -1808, which is negative,
    // so it clamps to 0.
    const std::int32_t overshoot[2] = {20000, -3616};
    std::uint32_t edge[4] = {Word(255, 0), Word(0, 255), Word(255, 0), Word(0, 255)};
    EXPECT_EQ((trellis::Convolve2D<2, 2>(edge, 0, 0, 2, overshoot, half)), Word(255, 0));
}

TEST(TrellisMapTest, EdgeAndEnvelopeValues)
{
    // A vertical step of 10 between columns; default settings.
    TestImage image(40, 40, 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.At(x, y) = x < 20 ? 100 : 110;
    MemoryParams params(image, 40, 40);
    TrellisEngine engine(params);
    ASSERT_TRUE(engine.Setup(kTrellisAdaptive));
    // The window origin is set by hand to the 32-pixel margin the engine uses, and the window
    // spans 40 + 64 = 104 rows. Only the edge and envelope maps are built, for rows -32 to 31.
    engine.m_originX = -32;
    engine.m_windowY0 = -32;
    params.SetSourceWindow(-32, -32, engine.m_width, 104);
    engine.AdvanceWindow(-32, 32, kWindowEdge | kWindowEnvelopes);
    ASSERT_EQ(engine.m_error, 0);
    // The maps are ring buffers, so an image row is found by subtracting the ring's top row.
    const int row = 10 - engine.m_ringTop;  // image row 10
    // Adding 32 turns an image column into a map column, because the map starts at column -32.
    auto edgeAt = [&](int x) { return engine.MapRow(engine.m_edge, row)[x + 32] & 255; };
    auto lowerAt = [&](int x) { return engine.MapRow(engine.m_minEnv, row)[x + 32] & 255; };
    auto upperAt = [&](int x) { return engine.MapRow(engine.m_maxEnv, row)[x + 32] & 255; };
    // a = 11469, a' = 8028: 10 x (11469 + 2 x 8028) >> 14 = 16 on both sides.
    EXPECT_EQ(edgeAt(19), 16u);
    EXPECT_EQ(edgeAt(20), 16u);
    // Every neighbour of column 17 has the same value, so both edge terms are zero.
    EXPECT_EQ(edgeAt(17), 0u);
    // Column 19 sees the brighter side at distance 1: 100 + 10 x 12780 / 16384.
    EXPECT_EQ(lowerAt(19), 100u);
    EXPECT_EQ(upperAt(19), 107u);
    // Column 20 sees the darker side at distance 1: 110 - 10 x 12780 / 16384 = 102.2, truncated to
    // 102.
    EXPECT_EQ(lowerAt(20), 102u);
    EXPECT_EQ(upperAt(20), 110u);
    // Column 16 is four columns from the step, beyond the cone's reach of two, so both bounds stay
    // at the pixel value.
    EXPECT_EQ(lowerAt(16), 100u);
    EXPECT_EQ(upperAt(16), 100u);
}

}  // namespace
