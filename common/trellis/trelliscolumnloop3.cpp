// The one-row column loops of RGB images.
#include "common/trellis/trelliscolumnloop.h"

TRELLIS_COLUMN_LOOPS(3, false)
TRELLIS_COLUMN_LOOPS(3, true)
