// What reading a data file strictly costs, against nlohmann-json's own parse of the same text in
// the same run (the baseline): the strict reader (duplicate keys, depth, positions), and the whole
// load-check of a scene (every component's fields read into scratch instances, references
// checked). The text is a large level: N objects, each with a component holding a route of
// integers and a reference to the object before it.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/json_reader.hpp"

namespace {

class Walker : public engine::Component {
 public:
  std::int32_t width = 0;
  float speed = 0;
  std::vector<std::int32_t> steps;
  engine::Ref<engine::SceneObject> previous;
};

std::string MakeScene(int objects) {
  std::string s = "{\"name\": \"Big\", \"objects\": [\n";
  for (int i = 0; i < objects; ++i) {
    s += "  {\"name\": \"O" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
         ", 0, 0], \"components\": [{\"type\": \"Walker\", \"fields\": {\"width\": " +
         std::to_string(i) + ", \"speed\": 1.5, \"previous\": " +
         (i ? "\"O" + std::to_string(i - 1) + "\"" : std::string("null")) + ", \"steps\": [";
    for (int k = 0; k < 32; ++k) s += (k ? ", " : "") + std::to_string((i * 7 + k) % 4);
    s += "]}}]}";
    s += i + 1 < objects ? ",\n" : "\n";
  }
  return s + "]}\n";
}

const std::string& Text() {
  static const std::string text = MakeScene(2000);
  return text;
}

void BM_BaselinePlainParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(Text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_BaselinePlainParse)->Unit(benchmark::kMillisecond);

void BM_StrictParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::ParseJsonStrict(Text(), "big.json"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_StrictParse)->Unit(benchmark::kMillisecond);

void BM_LoadAndCheckScene(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Engine e;
  engine::TypeRegistry registry;
  registry.RegisterComponent<Walker>("Walker")
      .Field("width", &Walker::width)
      .Field("speed", &Walker::speed)
      .Field("steps", &Walker::steps)
      .Field("previous", &Walker::previous);
  engine::DataLoader loader(e, registry, ".");
  for (auto _ : state) benchmark::DoNotOptimize(loader.LoadSceneText(Text(), "big.json"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_LoadAndCheckScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
