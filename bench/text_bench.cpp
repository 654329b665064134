#include <benchmark/benchmark.h>

#include <string>

#include "domain/text/utf8.hpp"

namespace {

// Git output is decoded whole before it is parsed; this is the cost per byte of valid text.
void BM_DecodeUtf8(benchmark::State& state) {
    std::string text;
    while (text.size() < (8u << 20)) text += "Ünïcödé line of a patch with some ASCII text\n";
    for (auto _ : state) {
        auto decoded = tesk::domain::text::decode_utf8_lossy(text);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeUtf8);

}  // namespace
