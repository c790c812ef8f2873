#pragma once
// A navigator without windows for the tests: a fake clock that only moves
// when the test (or a sleep) moves it, and a choice of render threads: the
// render run at once on the calling thread, a real thread, or a thread that
// never starts. Its RenderRegion writes a known colour per output pixel.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "guicontrols/imgnav/renderthread.h"
#include "guicontrols/imgnav/veximagenavigator.h"
#include "vex/veximage.h"

namespace navtest {

// The colour the fake render writes for output pixel (x, y), as R, G, B.
inline void RenderedColour(int x, int y, uint8_t rgb[3])
{
    rgb[0] = uint8_t(x * 7 + 1);
    rgb[1] = uint8_t(y * 5 + 2);
    rgb[2] = uint8_t((x ^ y) | 0x80);
}

// A source image whose pixel (x, y) is (x, y, 0x33) in R, G, B order.
inline std::unique_ptr<vex::VexImage> MakeSource(int width, int height)
{
    auto image = std::make_unique<vex::VexImage>(width, height, vex::PixelFormat(vex::kPixelRGB8));
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image->GetRow(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 0x33;
        }
    }
    return image;
}

inline const uint8_t* PixelAt(const vex::VexImage& image, int x, int y)
{
    return image.GetRow(y) + size_t(x) * size_t(image.GetFormat().GetBytesPerPixel());
}

// Opens once; every Wait after that passes.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A thread object that is never started: IsRunning stays false.
class UnstartedThread : public vex::VexThread {
public:
    void Entry() override {}
};

class TestNavigator : public VexImageNavigator {
public:
    enum class ThreadMode { kInline, kReal, kNeverStarts };

    ~TestNavigator() override { StopRender(); }

    // ---- platform
    uint32_t GetTimeMs() override { return now; }
    void Sleep(unsigned long milliseconds) override
    {
        ++sleeps;
        now += uint32_t(milliseconds);
        if (onSleep)
            onSleep(milliseconds);
    }
    std::unique_ptr<vex::VexThread> CreateRenderThread() override
    {
        ++rendersStarted;
        renderStartTimes.push_back(now);
        rowsWritten.store(0, std::memory_order_release);  // before the thread exists
        switch (threadMode) {
        case ThreadMode::kInline:
            RenderPreview(fullRender);
            return std::make_unique<UnstartedThread>();
        case ThreadMode::kNeverStarts:
            return std::make_unique<UnstartedThread>();
        case ThreadMode::kReal:
            break;
        }
        auto thread = std::make_unique<NavigatorRenderThread>(*this, fullRender);
        if (thread->Start(navigator_platform::kRenderPriority) != 0)
            ADD_FAILURE() << "the render thread did not start";
        return thread;
    }
    bool IsRenderThreadRunning(const vex::VexThread* thread) override
    {
        return threadMode == ThreadMode::kReal && navigator_platform::IsRunning(thread);
    }
    void DeleteRenderThread(std::unique_ptr<vex::VexThread> thread) override
    {
        ++threadsDeleted;
        thread.reset();
    }
    void SetPreviewImage(const vex::VexImage* image) override
    {
        ++previewImagesSet;
        lastPreviewImage = image;
    }
    void SetOverviewImage(const vex::VexImage* image) override { lastOverviewImage = image; }

    // Writes RenderedColour row by row, from the top, stopping at an abort.
    void RenderRegion(dmNavSourceImage* /*source*/, vex::VexImage& target,
                      const vex::IntPoint& origin) override
    {
        regionsRendered.fetch_add(1);
        for (int y = 0; y < target.GetHeight(); ++y) {
            if (beforeRow)
                beforeRow(y);
            if (IsAbortRequested())
                return;
            uint8_t* p = target.GetRow(y);
            const int bytes = target.GetFormat().GetBytesPerPixel();
            for (int x = 0; x < target.GetWidth(); ++x, p += bytes)
                RenderedColour(origin.x + x, origin.y + y, p);
            rowsWritten.store(y + 1, std::memory_order_release);
        }
    }

    // Polls every 100 ms of the fake clock until `until`.
    void PollUntil(uint32_t until)
    {
        while (now + 100 <= until) {
            now += 100;
            Poll();
        }
    }

    using VexImageNavigator::ClampCentre;

    uint32_t now = 1000;
    ThreadMode threadMode = ThreadMode::kInline;
    bool fullRender = true;
    std::function<void(int row)> beforeRow;  // on the render thread
    std::function<void(unsigned long ms)> onSleep;
    int sleeps = 0;
    int rendersStarted = 0;
    std::vector<uint32_t> renderStartTimes;
    int threadsDeleted = 0;
    int previewImagesSet = 0;
    const vex::VexImage* lastPreviewImage = nullptr;
    const vex::VexImage* lastOverviewImage = nullptr;
    std::atomic<int> regionsRendered{0};
    std::atomic<int> rowsWritten{0};
};

}  // namespace navtest
