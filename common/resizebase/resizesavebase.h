#pragma once
// A resize job that writes a file: the encoder writes "<output>.part", and
// only a complete, cleanly closed file takes the output's name, in one atomic
// rename that takes over the permissions of the file it replaces. A file of
// the output's name is replaced only when the document's policy says so
// (the user agreed to it); one that another program makes while the job
// runs is otherwise kept. A failed or aborted job, and one whose program is
// ended by SIGTERM, SIGINT or SIGHUP, leaves no ".part" file and the older
// file untouched.
#include <wx/filename.h>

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
    // Gives the ".part" file the output's name as the document's policy
    // allows; 0, or the system's reason (EEXIST: a file of that name is in
    // the way, and no free numbered name was left).
    int CommitPart();
    // Makes the output "<name><n>.<ext>" of the name first asked for (n = 0:
    // that name itself).
    void UseNumberedName(int n);
    // Says that the output's name is taken by a file the job may not replace.
    void LogOutputExists() const;

    wxFileName m_askedOutput;  // the output's name before any number
    int m_nameNumber = 0;      // the number the output's name has now
};
