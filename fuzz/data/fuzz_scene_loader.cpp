// Feeds bytes to the scene loader as a scene file: the strict JSON reader, the check of objects,
// components, fields and references, and, for a file that passes, building the scene and dumping
// it. Refusing a file is the expected outcome; a crash, a leak or undefined behaviour is a fault.
// Templates, images and assets named by the input are looked up in the loader's test fixtures.
// The registry holds the game's every type (MapGeneration, RecordedPlayer, ...) beside a test
// component with every kind of field, so the game's own field readers are fuzzed too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/state_dump.hpp"
#include "engine/io/texture.hpp"
#include "game/game_types.hpp"

namespace {

enum class Hue : std::int32_t { white = 0, black = 1, red = 2 };

struct Stage {
  std::vector<std::int32_t> steps;
  Hue hue = Hue::white;
};

class Counter : public engine::DataAsset {
 public:
  std::int32_t amount = 0;
  Counter* next = nullptr;
};

class Follower : public engine::Component {
 public:
  float delay = 0;
  engine::Ref<engine::SceneObject> leader;
};

// Every kind of field the registry reads, in one component.
class Mover : public engine::Component {
 public:
  bool flag = false;
  std::int32_t width = 0;
  std::int64_t big = 0;
  float speed = 1;
  double precise = 0;
  std::string label;
  Hue hue = Hue::white;
  engine::Vec2 v2{0.0f};
  engine::Quat rot = engine::QuatIdentity();
  engine::Color color;
  std::vector<bool> bits;
  std::vector<std::vector<std::int32_t>> grid;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Follower> follower;
  engine::Ref<engine::Transform> anchor;
  std::shared_ptr<engine::Texture> map;
  engine::ObjectTemplate prefab;
  Counter* counter = nullptr;
  std::vector<Stage> stages;
};

struct World {
  engine::Engine engine;
  engine::TypeRegistry registry;
  std::unique_ptr<engine::DataLoader> loader;

  World() {
    engine::Log::SetStderrEnabled(false);
    hopfill::RegisterGameTypes(registry);  // the engine's types, then the game's
    registry.RegisterEnum<Hue>("Hue", {{"white", Hue::white}, {"black", Hue::black}, {"red", Hue::red}});
    registry.RegisterRecord<Stage>("Stage").Field("steps", &Stage::steps).Field("hue", &Stage::hue);
    registry.RegisterAsset<Counter>("Counter").Field("amount", &Counter::amount).Field("next", &Counter::next);
    registry.RegisterComponent<Follower>("Follower")
        .Field("delay", &Follower::delay)
        .Field("leader", &Follower::leader);
    registry.RegisterComponent<Mover>("Mover")
        .Field("flag", &Mover::flag)
        .Field("width", &Mover::width)
        .Field("big", &Mover::big)
        .Field("speed", &Mover::speed)
        .Field("precise", &Mover::precise)
        .Field("label", &Mover::label)
        .Field("hue", &Mover::hue)
        .Field("v2", &Mover::v2)
        .Field("rot", &Mover::rot)
        .Field("color", &Mover::color)
        .Field("bits", &Mover::bits)
        .Field("grid", &Mover::grid)
        .Field("target", &Mover::target)
        .Field("follower", &Mover::follower)
        .Field("anchor", &Mover::anchor)
        .Field("map", &Mover::map)
        .Field("prefab", &Mover::prefab)
        .Field("counter", &Mover::counter)
        .Field("stages", &Mover::stages);
    const char* source = std::getenv("HOPFILL_SOURCE_DIR");
    const std::string root = source ? source : ".";
    loader = std::make_unique<engine::DataLoader>(engine, registry, root + "/tests/data/scenes/good");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();  // one for the whole run, as the game has
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::SceneEntry entry = world->loader->LoadSceneText(text, "fuzz/scene.json");
    world->engine.LoadSceneNow(entry);
    (void)engine::StateDump(world->engine, world->registry, &world->loader->WriteResolver(), {});
  } catch (const engine::DataFileError& e) {
    // Refused, as most inputs are. HOPFILL_FUZZ_VERBOSE shows why, to keep the seeds useful.
    static const bool verbose = std::getenv("HOPFILL_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s\n", e.what());
  }
  engine::Log::Clear();
  return 0;
}
