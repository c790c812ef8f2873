#pragma once
// Blocks of samples whose JPEG coefficients hold zero runs of every length,
// to hold a Huffman coder of our own against libjpeg's. Each block is drawn
// in the DCT domain for a wanted pattern of zero and non-zero coefficients
// and the quantisation steps of one quality, and is kept only once libjpeg
// itself quantises it to that pattern. Where a step is 1 (quality 100 and
// near it), the rounding of the samples alone would scatter small
// coefficients through the long runs: there the samples are nudged towards
// the pattern first.
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "jpeg_test_support.h"

namespace zero_runs {

// Position in the block (natural order) of the k-th coefficient in zigzag order.
inline constexpr std::array<int, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Samples from 1 up: with R = G = 256 - Cb and B = Cb, any sample can be
// made the Cb of an RGB pixel exactly.
inline constexpr int kLowestSample = 1;

using Samples = std::array<uint8_t, 64>;  // one block, row by row
using Zigzag = std::array<int, 64>;       // quantised coefficients in zigzag order

// What a block should hold at each coefficient (zigzag order; the DC is free).
enum class Want : uint8_t { kAny, kZero, kNonZero };
using Design = std::array<Want, 64>;

// The quantisation steps libjpeg takes at a quality: [0] for luma (and grey
// and CMYK), [1] for chroma.
inline std::array<Zigzag, 2> QuantStepsAt(int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    std::array<Zigzag, 2> steps{};
    for (size_t table = 0; table < 2; ++table)
        for (size_t k = 0; k < 64; ++k)
            steps[table][k] = cinfo.quant_tbl_ptrs[table]->quantval[kZigzag[k]];
    jpeg_destroy_compress(&cinfo);
    return steps;
}

namespace detail {

// Blocks laid out in a grey picture this many blocks wide.
constexpr int kBlocksAcross = 64;

// Compresses a grey picture with `steps` as its table; false on a library
// error. A function of its own: the setjmp frame holds no object with a
// destructor.
inline bool CompressGrey(const std::vector<uint8_t>& pixels, int width, int height, const Zigzag& steps,
                         unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct cinfo{};
    jpeg_test::detail::ThrowingErrors errors{};
    jpeg_test::detail::ThrowInto(cinfo, errors);
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    unsigned int natural[64];
    for (size_t k = 0; k < 64; ++k)
        natural[kZigzag[k]] = unsigned(steps[k]);
    jpeg_add_quant_table(&cinfo, 0, natural, 100, TRUE);  // 100: the steps as they stand
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(y) * size_t(width));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

inline bool ReadCoefficients(const std::vector<uint8_t>& file, int component, std::vector<Zigzag>* blocks)
{
    jpeg_decompress_struct cinfo{};
    jpeg_test::detail::ThrowingErrors errors{};
    jpeg_test::detail::ThrowInto(cinfo, errors);
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    if (component < cinfo.num_components) {
        const jpeg_component_info& info = cinfo.comp_info[component];
        for (JDIMENSION row = 0; row < info.height_in_blocks; ++row) {
            JBLOCKARRAY line = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                arrays[component], row, 1, FALSE);
            for (JDIMENSION column = 0; column < info.width_in_blocks; ++column) {
                Zigzag block{};
                for (int k = 0; k < 64; ++k)
                    block[size_t(k)] = line[0][column][kZigzag[size_t(k)]];
                blocks->push_back(block);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// (1/2) c(u) cos((2x + 1) u pi / 16): one factor of the 2-D DCT basis.
inline const std::array<std::array<double, 8>, 8>& HalfBasis()
{
    static const auto table = [] {
        std::array<std::array<double, 8>, 8> t{};
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                t[size_t(x)][size_t(u)] =
                    (u == 0 ? 0.5 / std::sqrt(2.0) : 0.5) * std::cos((2 * x + 1) * u * M_PI / 16.0);
        return t;
    }();
    return table;
}

// The 2-D DCT basis: basis[k][y * 8 + x] for the k-th coefficient in zigzag order.
inline const std::array<std::array<double, 64>, 64>& Basis()
{
    static const auto table = [] {
        const auto& half = HalfBasis();
        std::array<std::array<double, 64>, 64> t{};
        for (int k = 0; k < 64; ++k) {
            const int v = kZigzag[size_t(k)] / 8, u = kZigzag[size_t(k)] % 8;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    t[size_t(k)][size_t(y * 8 + x)] = half[size_t(y)][size_t(v)] * half[size_t(x)][size_t(u)];
        }
        return t;
    }();
    return table;
}

// The samples (level shifted back, rounded and limited) whose DCT is
// `coefficients` (zigzag order), one dimension at a time.
inline Samples InverseDct(const std::array<double, 64>& coefficients)
{
    const auto& half = HalfBasis();
    std::array<double, 64> natural{};
    for (size_t k = 0; k < 64; ++k)
        natural[size_t(kZigzag[k])] = coefficients[k];
    std::array<double, 64> rows{};  // [v][x]: transformed along u
    for (size_t v = 0; v < 8; ++v)
        for (size_t x = 0; x < 8; ++x)
            for (size_t u = 0; u < 8; ++u)
                rows[v * 8 + x] += half[x][u] * natural[v * 8 + u];
    Samples samples{};
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x) {
            double sum = 128.0;
            for (size_t v = 0; v < 8; ++v)
                sum += half[y][v] * rows[v * 8 + x];
            samples[y * 8 + x] = uint8_t(std::clamp(int(std::lround(sum)), kLowestSample, 255));
        }
    return samples;
}

// A block drawn for the design and the steps: a wanted non-zero one to
// three steps or, as often, anything up to what the samples can carry (the
// wider the values, the more ways the samples round); a free coefficient now
// and then one step; a wanted zero less than a third of one (none where the
// step is 1, where the rounding takes all the room); every value well inside
// its rounding interval, and a mean that varies by fractions.
inline Samples DrawBlock(const Design& design, const Zigzag& steps, std::mt19937& random)
{
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const auto inSteps = [&](double magnitude, size_t k) {
        const double value = magnitude * steps[k];
        return random() % 2 ? value : -value;
    };
    const auto wantedMagnitude = [&](size_t k) {
        const double most = std::max(1.0, 200.0 / steps[k]);
        if (random() % 2 || most < 4)
            return std::min(double(1 + random() % 3), most) + jitter(random);
        return std::uniform_real_distribution<double>(1.5, most)(random);
    };
    std::array<double, 64> coefficients{};
    coefficients[0] = 8.0 * std::uniform_real_distribution<double>(-32, 32)(random);  // mean 96..160
    for (size_t k = 1; k < 64; ++k) {
        if (design[k] == Want::kZero)
            coefficients[k] = jitter(random) * (steps[k] - 1);
        else if (design[k] == Want::kNonZero)
            coefficients[k] = inSteps(wantedMagnitude(k), k);
        else if (random() % 8 == 0)
            coefficients[k] = inSteps(1 + jitter(random), k);
    }
    return InverseDct(coefficients);
}

// Moves samples one level at a time, the move that helps most first, while
// that brings the block's DCT nearer to the design: wanted zeros within 0.4
// of a step, wanted non-zeros beyond 0.6. Only where a wanted zero has a step
// of 1 or 2: from 3 on the rounding of the samples hardly ever reaches past
// 0.4 of a step, and at 1 a long run of zeros almost never survives it.
inline void Polish(Samples& samples, const Design& design, const Zigzag& steps)
{
    // The coefficients the design speaks of, in steps: for each, the limit
    // and whether it is a ceiling (a zero) or a floor (a non-zero).
    // Fixed arrays: this runs for thousands of draws.
    std::array<size_t, 64> ks{};
    std::array<double, 64> limit{}, sign{}, value{};
    size_t n = 0;
    bool fine = false;
    for (size_t k = 1; k < 64; ++k) {
        if (design[k] == Want::kAny)
            continue;
        const bool zero = design[k] == Want::kZero;
        ks[n] = k;
        limit[n] = zero ? 0.4 : 0.6;
        sign[n] = zero ? 1.0 : -1.0;
        ++n;
        fine = fine || (zero && steps[k] <= 2);
    }
    if (!fine)
        return;
    // What one level more of sample i adds to each, in steps, sample by
    // sample: the search below walks these rows.
    const auto& basis = Basis();
    std::array<double, 64 * 64> change;
    for (size_t j = 0; j < n; ++j) {
        const double perStep = 1.0 / steps[ks[j]];
        for (size_t i = 0; i < 64; ++i) {
            change[i * n + j] = basis[ks[j]][i] * perStep;
            value[j] += (samples[i] - 128.0) * change[i * n + j];
        }
    }
    const auto miss = [&](size_t j, double v) {
        const double over = sign[j] * (std::abs(v) - limit[j]);
        return over > 0 ? over * over : 0.0;
    };
    double total = 0;
    for (size_t j = 0; j < n; ++j)
        total += miss(j, value[j]);
    for (int round = 0; round < 200 && total > 0; ++round) {
        double best = total;
        size_t bestSample = 0;
        int bestMove = 0;
        for (size_t i = 0; i < 64; ++i) {
            const double* row = &change[i * n];
            for (const int move : {-1, 1}) {
                const int level = samples[i] + move;
                if (level < kLowestSample || level > 255)
                    continue;
                double after = 0;
                for (size_t j = 0; j < n && after < best; ++j)
                    after += miss(j, value[j] + move * row[j]);
                if (after < best) {
                    best = after;
                    bestSample = i;
                    bestMove = move;
                }
            }
        }
        if (bestMove == 0)
            return;
        samples[bestSample] = uint8_t(samples[bestSample] + bestMove);
        for (size_t j = 0; j < n; ++j)
            value[j] += bestMove * change[bestSample * n + j];
        total = best;
    }
}

// The coefficients that go against the design.
inline int Misses(const Design& design, const Zigzag& quantised)
{
    int misses = 0;
    for (size_t k = 1; k < 64; ++k) {
        if (design[k] == Want::kZero && quantised[k] != 0)
            ++misses;
        if (design[k] == Want::kNonZero && quantised[k] == 0)
            ++misses;
    }
    return misses;
}

}  // namespace detail

// The quantised coefficients (zigzag order) of every block of one component
// of a JPEG file, row by row; empty when libjpeg cannot read the file.
inline std::vector<Zigzag> QuantisedBlocks(const std::vector<uint8_t>& file, int component)
{
    std::vector<Zigzag> blocks;
    if (!detail::ReadCoefficients(file, component, &blocks))
        blocks.clear();
    return blocks;
}

// What libjpeg quantises each block to with these steps.
inline std::vector<Zigzag> QuantiseWithLibjpeg(const std::vector<Samples>& blocks, const Zigzag& steps)
{
    const int across = std::clamp(int(blocks.size()), 1, detail::kBlocksAcross);
    const int down = (int(blocks.size()) + across - 1) / across;
    const int width = across * 8;
    std::vector<uint8_t> pixels(size_t(width) * size_t(down) * 8, 128);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t left = (i % size_t(across)) * 8, top = (i / size_t(across)) * 8;
        for (size_t y = 0; y < 8; ++y)
            std::copy_n(&blocks[i][y * 8], 8, &pixels[(top + y) * size_t(width) + left]);
    }
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = detail::CompressGrey(pixels, width, down * 8, steps, &out, &outSize);
    std::vector<uint8_t> file;
    if (ok && out)
        file.assign(out, out + outSize);
    std::free(out);
    std::vector<Zigzag> quantised = QuantisedBlocks(file, 0);
    quantised.resize(blocks.size());
    return quantised;
}

// The patterns asked for: the first AC coefficient after a run of every
// length, with zeros or anything after it; runs of 16, 32 and 48 between two
// coefficients (one, two and three ZRL codes); no AC coefficient at all; and
// a non-zero last coefficient after runs of random lengths.
inline std::vector<Design> ZeroRunDesigns(std::mt19937& random)
{
    std::vector<Design> designs;
    const auto blank = [] {
        Design design;
        design.fill(Want::kAny);
        return design;
    };
    for (int run = 0; run <= 62; ++run) {
        for (const bool zerosAfter : {true, false}) {
            Design design = blank();
            for (int k = 1; k < 64; ++k)
                design[size_t(k)] = k == run + 1             ? Want::kNonZero
                                    : k <= run || zerosAfter ? Want::kZero
                                                             : Want::kAny;
            designs.push_back(design);
        }
    }
    for (const int run : {16, 32, 48}) {
        for (int first = 1; first + run + 1 <= 63; first += 6) {
            Design design = blank();
            design[size_t(first)] = Want::kNonZero;
            for (int k = first + 1; k <= first + run; ++k)
                design[size_t(k)] = Want::kZero;
            design[size_t(first + run + 1)] = Want::kNonZero;
            designs.push_back(design);
        }
    }
    Design flat;
    flat.fill(Want::kZero);
    designs.push_back(flat);
    for (int i = 0; i < 8; ++i) {
        Design design = blank();
        for (size_t k = 1; k < 63; ++k)
            design[k] = random() % 8 ? Want::kZero : Want::kNonZero;
        design[63] = Want::kNonZero;
        designs.push_back(design);
    }
    return designs;
}

// One block for each design, as libjpeg quantises it with these steps where
// a thousand draws find one (a design no draw meets still gets a block).
inline std::vector<Samples> ZeroRunBlocks(const Zigzag& steps, uint32_t seed)
{
    std::mt19937 random(seed);
    const std::vector<Design> designs = ZeroRunDesigns(random);
    std::vector<Samples> chosen(designs.size());
    std::vector<bool> found(designs.size(), false);
    bool first = true;
    // Most designs take the first draw; only long runs at a step of 1 need
    // hundreds.
    for (const int draws : {1, 16, 128, 1024}) {
        std::vector<Samples> candidates;
        std::vector<size_t> owners;
        for (size_t d = 0; d < designs.size(); ++d) {
            for (int i = 0; i < draws && !found[d]; ++i) {
                candidates.push_back(detail::DrawBlock(designs[d], steps, random));
                detail::Polish(candidates.back(), designs[d], steps);
                owners.push_back(d);
            }
        }
        if (candidates.empty())
            break;
        const std::vector<Zigzag> quantised = QuantiseWithLibjpeg(candidates, steps);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const size_t d = owners[i];
            if (found[d])
                continue;
            found[d] = detail::Misses(designs[d], quantised[i]) == 0;
            if (first || found[d])
                chosen[d] = candidates[i];
        }
        first = false;
    }
    return chosen;
}

// The zero runs found in blocks of quantised coefficients.
struct RunsSeen {
    std::bitset<64> beforeACoefficient;   // runs followed by a non-zero AC coefficient
    std::bitset<64> betweenCoefficients;  // the same, after another non-zero AC coefficient
    std::bitset<64> toTheEnd;             // runs that end a block (coded as end of block)
    bool lastCoefficientNonZero = false;

    void Add(const Zigzag& block)
    {
        int run = 0;
        int last = 0;
        for (int k = 1; k < 64; ++k) {
            if (block[size_t(k)] == 0) {
                ++run;
                continue;
            }
            beforeACoefficient.set(size_t(run));
            if (last > 0)
                betweenCoefficients.set(size_t(run));
            run = 0;
            last = k;
        }
        if (last == 63)
            lastCoefficientNonZero = true;
        else
            toTheEnd.set(size_t(run));
    }
};

}  // namespace zero_runs
