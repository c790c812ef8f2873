#include "common/filtertrellis.h"

#include <wx/debug.h>

// The run binds the engine to the job's accessors (source rows in, rows
// through the unsharp mask and the preview cache out). It is written together
// with the image accessors and resize jobs; until then nothing can be
// resampled, and a caller that tries is told so instead of getting an
// untouched destination.
void FilterTrellis::Run(ImageAccessor* /*src*/, const vex::FloatRect& /*srcRect*/,
                        ImageAccessor* /*dst*/, const vex::IntRect& /*dstRect*/,
                        ResizeBase* /*job*/, bool /*usePreviewCache*/, uint32_t /*previewKey*/)
{
    wxFAIL_MSG("FilterTrellis::Run is not connected to the resize jobs yet");
}
