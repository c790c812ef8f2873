#pragma once
// A resize job that writes a file: the encoder writes "<output>.part", and
// only a complete, cleanly closed file takes the output's name, in one atomic
// rename that replaces an older file of that name and takes over its
// permissions. A failed or aborted job, and one whose program is ended by
// SIGTERM, SIGINT or SIGHUP, leaves no ".part" file and the older file
// untouched.
#include "common/resizebase/resizebase.h"

class ResizeSaveBase : public ResizeBase {
public:
    // A threaded job reports its progress through the 250 ms timer.
    explicit ResizeSaveBase(bool threaded) : ResizeBase(threaded, threaded) {}

    // Commits the ".part" file, or removes it when the job failed.
    void Finish() override;
    void OnFinished() override {}
    // A folder of the output's name fails the job at once, with a message.
    // When the output exists, the document's policy decides: fail (saying
    // so), take the first free "<name><n>.<ext>" (n from 1), or overwrite.
    bool Prepare() override;

    // Highest number tried for a free output name.
    static constexpr int kMaxNameNumber = 1000000;

private:
    // Says that the output's name is taken by a file the job may not replace.
    void LogOutputExists() const;
};
