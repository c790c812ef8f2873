#pragma once
// The parameter object through which the Trellis engine talks to the world.
//
// The engine knows nothing about files, accessors or jobs: a caller derives
// from TrellisParams, fills in the geometry and the tuning values, and supplies
// the source rows, takes the finished destination rows and answers the abort
// test. One object serves one run at a time.
#include <atomic>
#include <cstdint>

namespace trellis {
class ColumnWorkers;
}

// Source rectangle in source pixels; may be fractional.
struct TrellisSourceRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Destination rectangle in destination pixels.
struct TrellisDestRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class TrellisParams {
public:
    TrellisParams() = default;
    virtual ~TrellisParams() = default;

    TrellisParams(const TrellisParams&) = delete;
    TrellisParams& operator=(const TrellisParams&) = delete;

    // Told once per run which source window the engine will read: `rows`
    // rows starting at image row y0, each `width` pixels from column x0.
    virtual void SetSourceWindow(int x0, int y0, int width, int rows) = 0;

    // Fills `out` with window row i (image row y0 + i), `width` pixels of
    // four bytes, channel c in byte c. The engine may ask for indexes outside
    // 0..rows-1 (one above the window at the start, and past its end near the
    // bottom of the image); an implementation clamps them to the image.
    // Returning false ends the run as failed.
    virtual bool GetSourceRow(int i, std::uint8_t* out) = 0;

    // Hands on destination row `row` (0-based within the destination
    // rectangle), m_dstRect.width pixel words. Returning false ends the run.
    virtual bool PutRow(int row, const std::uint32_t* pixels) = 0;

    // True when the run must stop. Asked once per produced row.
    virtual bool IsAborted() { return false; }

    int m_channels = 0;            // channels per pixel, 1..4
    TrellisSourceRect m_srcRect;   // source area to resample
    TrellisDestRect m_dstRect;     // destination raster
    float m_sensitivity = 0.22f;   // distance fall-off of the envelope cone
    float m_edgeWeight = 0.7f;     // weight of first differences in the edge map
    float m_strength = 0.4f;       // weight of the second difference in the edge map
    bool m_bAntiAliasing = false;  // smooth staircase edges before interpolating
    int m_detail = 0;              // artificial-detail amount, 0 = off
    int m_bSharedEdge = 0;         // non-zero: all channels take the strongest edge
    int m_row = 0;                 // in: first row to produce; out: rows completed
    // out: whether the run's row loops and maps took the AVX2 path, so that
    // callers comparing the paths can tell which one they measured.
    bool m_usedWideVectors = false;
    // The threads of the run (not owned), for a caller that chooses them: a
    // file job leaves one core to the thread that sharpens and hands on the
    // rows. Null: the run makes its own, trellis::RunThreads() of them.
    trellis::ColumnWorkers* m_workers = nullptr;
    // Progress is written by the run's thread and read by the GUI thread's
    // progress timer while the run goes on, hence atomic (written once a row).
    std::atomic<int> m_pixelsDone{0};           // progress numerator (destination pixels)
    std::atomic<int> m_pixelsTotal{1};          // progress denominator
    std::atomic<float> m_outputProgress{0.0f};  // fraction of rows handed on, kept by subclasses
};
