#pragma once
// Random unit vectors for the lattice noise of the artificial detail.
//
// The vectors come from a private generator that starts from the same seed
// in every run, so one input with one set of settings always gives the same
// output: a preview matches the saved file, and one image the next.
#include <cstdint>
#include <vector>

namespace trellis {

inline constexpr int kRandomVectorCount = 4051;

struct RandomVector {
    std::int32_t u = 0;  // Q14
    std::int32_t v = 0;  // Q14
};

// A small, fully specified pseudo-random generator (SplitMix64) giving 31-bit
// values, so the table is the same on every platform and library.
class TrellisRandom {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x7265'6c6c'6973'0001ull;

    explicit TrellisRandom(std::uint64_t seed = kDefaultSeed) : m_state(seed) {}

    std::uint32_t Next31()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z >> 33);
    }

private:
    std::uint64_t m_state;
};

// Draws points in the square [-1, 1) x [-1, 1), keeps those inside the unit
// circle (but not the centre, which has no direction) and stores them
// normalised to length 16384.
std::vector<RandomVector> BuildRandomVectors(TrellisRandom& random);

}  // namespace trellis
