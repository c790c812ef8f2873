// Cost of looking up interface texts: every key of the table in one language,
// as the wizard does when it builds a page, and a miss.
#include <benchmark/benchmark.h>

#include "vex/lang/langtables.h"
#include "vex/translate.h"

namespace {

void BM_TranslateEveryKey(benchmark::State& state)
{
    vex::SetLanguage(6);
    const char* const* keys = vex::lang::kTranslationRows[0];
    for (auto _ : state) {
        for (std::size_t k = 0; k < vex::lang::kKeyCount; ++k)
            benchmark::DoNotOptimize(vex::Translate(keys[k]));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vex::lang::kKeyCount));
    vex::SetLanguage(0);
}
BENCHMARK(BM_TranslateEveryKey);

void BM_TranslateUnknownKey(benchmark::State& state)
{
    vex::SetLanguage(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(vex::Translate("A text that is not in the table"));
    vex::SetLanguage(0);
}
BENCHMARK(BM_TranslateUnknownKey);

}  // namespace
