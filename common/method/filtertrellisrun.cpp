// One run of the Trellis method: the engine between the job's accessors, with
// the unsharp mask after it and, for the preview, the preview cache around it.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "common/method/filtertrellis.h"
#include "common/method/imageaccessor.h"
#include "common/method/previewcache.h"
#include "common/method/rowhandoff.h"
#include "common/resizebase/resizebase.h"
#include "common/trellis/columnworkers.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisthreads.h"
#include "common/method/trellismyparams.h"
#include "common/method/unsharpmask.h"

namespace {

// Rows that may wait between the resampling and the encoding thread: about
// this many bytes, so that the groups of rows the mask hands on at once find
// room while the encoder works on the rows before them; and not too many
// rows, since a failed write stops the run only once the rows before it are
// out of the queue.
constexpr std::size_t kQueuedBytes = std::size_t{4} << 20;
constexpr int kMinQueuedRows = 8;
constexpr int kMaxQueuedRows = 128;

// Publishes or withdraws the parameters the progress queries read. The job's
// GUI thread reads them under the job's clone lock, so they are never freed
// while a query looks at them.
void SetRunParams(FilterTrellis& method, TrellisParams* params, ResizeBase* job)
{
    if (job == nullptr) {
        method.m_runParams = params;
        return;
    }
    vex::VexLockGuard guard(job->GetCloneLock());
    method.m_runParams = params;
}

}  // namespace

void FilterTrellis::Run(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
                        const vex::IntRect& dstRect, ResizeBase* job, bool usePreviewCache,
                        uint32_t previewKey)
{
    if (src == nullptr || dst == nullptr)
        return;
    CreateTrellisTables();

    // With threads to spare, the finished rows of a file are converted and
    // encoded on a thread of their own behind a short queue, in row order.
    // The preview writes into memory, where there is no encoder to keep
    // busy, and its progress must only count rows that are in the image.
    const int threads = trellis::RunThreads();
    std::unique_ptr<QueuedRowWriter> queue;
    ImageRowAccess* sink = dst;
    if (threads > 1 && !usePreviewCache) {
        const std::size_t rowBytes =
            std::max<std::size_t>(std::size_t(dstRect.width) * std::size_t(dst->GetBytesPerPixel()), 1);
        const int depth = int(std::clamp<std::size_t>(kQueuedBytes / rowBytes, kMinQueuedRows, kMaxQueuedRows));
        queue = std::make_unique<QueuedRowWriter>(dst, dstRect.width, depth);
        sink = queue.get();
    }
    // The engine's threads sharpen as well: the mask's rows of one group
    // are independent once their input rows have come, and are taken up
    // whenever the threads run out of the engine's rows, which keeps every
    // core busy to the end of each batch. Declared before the mask, which
    // waits for its work as it goes.
    trellis::ColumnWorkers workers(threads);
    UnsharpMaskPostProcess usm(sink);
    usm.SetWorkers(&workers);
    auto params = std::make_unique<MyParams>(src, srcRect, dst, dstRect, &usm, job);

    const TrellisRunSettings run = TrellisRunSettingsFrom(*this);
    usm.SetAmount(run.unsharpAmount);
    usm.SetRadius(run.unsharpRadius);
    // Without its buffers the mask lets rows through unchanged; the image is
    // still complete, only unsharpened.
    usm.Init(dstRect, dst->GetWorkingFormat());
    ApplyEngineSettings(run, *params);

    params->m_workers = &workers;

    PreviewCache* cache = usePreviewCache ? GetPreviewCache() : nullptr;
    const int start = cache ? cache->Lookup(dst, dstRect, previewKey) : 0;
    params->m_row = start;

    SetRunParams(*this, params.get(), job);
    // A region found whole in the cache is already written: the engine
    // would produce no row.
    if (start < dstRect.height)
        RunTrellis(params.get(), kTrellisAdaptive);
    const bool written = !queue || queue->Finish();

    // The mask cannot resume in the middle of an image, so with the mask on
    // only a complete result is worth keeping.
    const int done = written ? params->m_row : start;
    if (cache && start < done && (done == dstRect.height || !run.unsharpMask)) {
        vex::IntRect rendered = dstRect;
        rendered.height = done;
        cache->Store(dst, rendered, previewKey);
    }

    FreeTrellisTables();
    if (run.unsharpMask)
        usm.Release();
    SetRunParams(*this, nullptr, job);
}
