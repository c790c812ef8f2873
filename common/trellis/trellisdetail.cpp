// Artificial detail (placeholder until the pyramid lands).
#include "common/trellis/trellisengine.h"

void TrellisEngine::BuildPyramid() {}
std::uint32_t TrellisEngine::AddArtificialDetail(std::uint32_t pixel, std::int64_t, std::int64_t, int) const { return pixel; }
int TrellisEngine::LatticeNoise(std::int64_t, std::int64_t) const { return 0; }
