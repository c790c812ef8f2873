// The one-row column loops of RGBA images.
#include "common/trellis/trelliscolumnloop.h"

TRELLIS_COLUMN_LOOPS(4, false)
TRELLIS_COLUMN_LOOPS(4, true)
