/*
 * Builds the noise table by rejection sampling: each pair of 31-bit draws becomes a point in the
 * square, and only points that land inside the unit circle are scaled into Q14 vectors.
 */
#include "common/trellis/trellisrandom.h"

#include <cmath>

#include "common/trellis/trellisfixed.h"

namespace trellis {

std::vector<RandomVector> BuildRandomVectors(TrellisRandom& random)
{
    std::vector<RandomVector> vectors;
    vectors.reserve(kRandomVectorCount);
    while (static_cast<int>(vectors.size()) < kRandomVectorCount) {
        std::uint32_t r1 = random.Next31();
        std::uint32_t r2 = random.Next31();
        // Residues 0..9999 map to -1.0..0.9998, so 7500 gives 0.5.
        float u = static_cast<float>(static_cast<double>(r1 % 10000) / 5000.0 - 1.0);
        float v = static_cast<float>(static_cast<double>(r2 % 10000) / 5000.0 - 1.0);
        float lengthSquared = u * u + v * v;
        // Rejecting corner points keeps the directions uniform, and a zero length would make the
        // division below undefined.
        if (lengthSquared > 1.0f || lengthSquared == 0.0f)
            continue;
        float length = std::sqrt(lengthSquared);
        // Each component is rounded separately, so the stored length is only close to one Q14
        // unit.
        vectors.push_back({RoundToInt(static_cast<double>(u / length) * kQ14One),
                           RoundToInt(static_cast<double>(v / length) * kQ14One)});
    }
    return vectors;
}

}  // namespace trellis
