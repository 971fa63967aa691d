// Checking a whole home layout text before it is applied: 3500 pieces (the most of one name a home can
// buy) over a handful of templates, budget 5 ms; and writing the same layout back.
#include "world/housing/HomeLayout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int PIECES = 3500;
const char* const NAMES[] = {"Chair", "Lamp", "Sofa", "Table", "Plant"};

std::vector<game::layout::Piece> pieces() {
    std::vector<game::layout::Piece> out;
    for (int i = 0; i < PIECES; ++i) {
        const float f = float(i);
        out.push_back({NAMES[i % 5], {f * 0.37f - 400.0f, 0.0001f * f, -12.5f + f / 7.0f},
                       glm::normalize(glm::quat(0.9f, 0.0f, f / PIECES, 0.0f))});
    }
    return out;
}

bool known(std::string_view name) {
    for (const char* n : NAMES)
        if (name == n) return true;
    return false;
}

void BM_ValidateLayout(benchmark::State& state) {
    const std::string text = game::layout::write(pieces());
    for (auto _ : state) {
        auto parsed = game::layout::read(text, known);
        benchmark::DoNotOptimize(parsed);
        if (!parsed || parsed->size() != PIECES) state.SkipWithError("layout not read");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ValidateLayout)->Unit(benchmark::kMillisecond);

void BM_WriteLayout(benchmark::State& state) {
    const auto all = pieces();
    for (auto _ : state) benchmark::DoNotOptimize(game::layout::write(all));
}
BENCHMARK(BM_WriteLayout)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
