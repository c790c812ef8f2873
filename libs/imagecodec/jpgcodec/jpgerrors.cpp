#include "imagecodec/jpgcodec/jpgerrors.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace {

[[noreturn]] void JumpOnError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<JpgErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void StayQuiet(j_common_ptr) {}

void NoteMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;  // trace messages
    ++cinfo->err->num_warnings;
    // Other warnings (stray bytes before a marker, say) lose no picture data.
    if (cinfo->err->msg_code == JWRN_HIT_MARKER)
        reinterpret_cast<JpgErrorManager*>(cinfo->err)->dataMissing = true;
}

}  // namespace

jpeg_error_mgr* InitJpgErrorManager(JpgErrorManager& manager)
{
    std::memset(&manager, 0, sizeof manager);
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = JumpOnError;
    manager.pub.output_message = StayQuiet;
    manager.pub.emit_message = NoteMessage;
    return &manager.pub;
}

void RaiseJpgError(j_common_ptr cinfo, int messageCode)
{
    cinfo->err->msg_code = messageCode;
    (*cinfo->err->error_exit)(cinfo);
    // error_exit never comes back; should a foreign handler do so, stop here
    // rather than let the library run on with a broken stream.
    std::abort();
}
