// The one-row column loops of grey images.
#include "common/trellis/trelliscolumnloop.h"

TRELLIS_COLUMN_LOOPS(1, false)
TRELLIS_COLUMN_LOOPS(1, true)
