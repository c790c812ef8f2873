#include "common/resizebase/resizesavebase.h"

#include <filesystem>
#include <system_error>

#include <wx/filename.h>

#include "common/document/filterdoc.h"

namespace {

std::filesystem::path ToPath(const wxString& name)
{
    return std::filesystem::path(static_cast<const char*>(name.fn_str()));
}

}  // namespace

bool ResizeSaveBase::Prepare()
{
    if (m_doc == nullptr || !m_doc->OutputExists())
        return true;
    switch (m_doc->GetExistsPolicy()) {
    case kExistsFail:
        return false;
    case kExistsAppendNumber: {
        const wxFileName asked = m_doc->GetOutputPath();
        for (int k = 1; k <= kMaxNameNumber; ++k) {
            wxFileName candidate = asked;
            candidate.SetName(asked.GetName() + wxString::Format(L"%d", k));
            m_doc->SetOutputPath(candidate);
            if (!m_doc->OutputExists())
                return true;
        }
        m_doc->SetOutputPath(asked);
        return false;
    }
    default:
        return true;  // overwritten when the new file is complete
    }
}

void ResizeSaveBase::Finish()
{
    // Nothing to commit or clean up unless this run made its ".part" file
    // (a job that failed earlier has no file, and one of that name is not ours).
    if (m_doc == nullptr || !m_doc->IsFileOutput() || !m_bPartCreated)
        return;
    m_bPartCreated = false;
    const wxString partPath = GetPartPath();
    std::error_code error;
    if (Commit()) {
        // rename() replaces the older file in one step: at every moment the
        // output name holds either the older file or the complete new one.
        const wxString finalPath = GetOutputPath();
        std::filesystem::rename(ToPath(partPath), ToPath(finalPath), error);
        if (!error)
            return;
        RevokeCommit();
        LogOutputError("Unable to write the file '%s'.", error.value());
    }
    // A file that never became the output is of no use to anyone.
    std::filesystem::remove(ToPath(partPath), error);
}
