// The one-row column loops of grey images with alpha.
#include "common/trellis/trelliscolumnloop.h"

TRELLIS_COLUMN_LOOPS(2, false)
TRELLIS_COLUMN_LOOPS(2, true)
