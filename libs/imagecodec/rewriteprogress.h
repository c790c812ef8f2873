#pragma once
// How far the rewrite of a finished file with its metadata has got, for
// whoever waits for the file. The rewrite reads the file back, has the
// metadata library copy it with the new metadata in memory, writes the copy
// to a temporary file and stores it (sync and rename): the first three go
// through every byte of the file and are counted by their bytes, each
// weighted by the part of the rewrite's time it takes.
#include <cstdint>
#include <functional>

class RewriteProgress {
public:
    enum Step { kRead, kCopy, kWrite, kStore };

    using Report = std::function<void(float done)>;
    // Without a report nothing is told.
    explicit RewriteProgress(Report report) : report_(std::move(report)) {}

    // `done` of the `total` bytes of `step` are through. Tells the rewrite's
    // progress, 0..1, when it rose by a thousandth or more since it was last
    // told, or reached the end.
    void Tell(Step step, uint64_t done, uint64_t total);

private:
    Report report_;
    float told_ = 0.0f;
};
