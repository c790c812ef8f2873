#include "imagecodec/rewriteprogress.h"

#include <algorithm>

namespace {

// The part of the rewrite's time each step takes, as measured on a 290 MB
// JPEG whose .part had already been synced away from the page cache: reading
// it back 37 %, the library's copy 29 %, writing the copy 24 %, the sync
// and rename the rest.
constexpr float kStepWeights[] = {0.37f, 0.29f, 0.24f, 0.10f};

// Steps that report each block of a few kilobytes would otherwise tell
// hundreds of thousands of values nobody can see.
constexpr float kSmallestRise = 0.001f;

}  // namespace

void RewriteProgress::Tell(Step step, uint64_t done, uint64_t total)
{
    if (!report_)
        return;
    float before = 0.0f;
    for (int s = kRead; s < step; ++s)
        before += kStepWeights[s];
    const float part = total > 0 ? float(std::min(done, total)) / float(total) : 1.0f;
    const bool atEnd = step == kStore && part >= 1.0f;
    const float progress = atEnd ? 1.0f : std::min(1.0f, before + kStepWeights[step] * part);
    if (progress < told_ + kSmallestRise && !(atEnd && progress > told_))
        return;
    told_ = progress;
    report_(progress);
}
