// The AVX2 loop of a group of rows of grey images, without detail.
#include "common/trellis/trelliscolumnloop.h"

TRELLIS_ROW_GROUP_LOOP(1, false)
