#pragma once
// How many threads a Trellis run spreads its columns over, and whether the
// AVX2 code paths may be used. Both are process-wide choices: the application
// keeps the defaults (every usable core, AVX2 where the processor has it); the
// measuring tools and the tests change them to compare runs. Every choice
// gives the same output bytes.
namespace trellis {

// 0 (the default) means one thread per core the process may run on.
void SetRunThreads(int count);
// The thread count a run starts with: at least 1.
int RunThreads();

// Whether the processor can run the AVX2 paths.
bool CpuHasAvx2();
// Allows or forbids the AVX2 paths. They start allowed unless the
// environment variable GRANDIX_NO_AVX2 is set (to anything but "0").
void SetWideVectorsAllowed(bool allowed);
// True when the AVX2 paths are both allowed and supported.
bool UseWideVectors();

}  // namespace trellis
