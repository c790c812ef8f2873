#pragma once
// The decode loop the codec benchmarks share: every iteration opens a fresh
// decoder of `codec` over the file's bytes in memory and reads every row in
// the format the decoder reports, as the pipeline does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imagecodec/formatcodec.h"
#include "imagecodec/linebuffer.h"
#include "vex/memfile.h"

inline void DecodeAllRows(benchmark::State& state, const FormatCodec& codec, std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        vex::VexFilePtr file(vex::NewMemFile(bytes.data(), static_cast<int64_t>(bytes.size())));
        auto decoder = codec.CreateDecoderFor(file.get());
        if (!decoder || !decoder->Open()) {
            state.SkipWithError("the image did not open");
            break;
        }
        LineBuffer line(*decoder->GetInfo());
        int32_t rows = 0;
        while (decoder->ReadLine(line))
            ++rows;
        benchmark::DoNotOptimize(rows);
        decoder->Close();
    }
}
