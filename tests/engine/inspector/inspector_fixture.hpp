#pragma once
// An inspector over a scene read from a small data folder, with one probe component whose fields
// cover the registry's kinds and which counts its OnAuthoringChange calls; and Dear ImGui driven
// headless, in a context of its own, one frame at a time.
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/engine_types.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/inspector/inspector.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "tests/common/test_world.hpp"

namespace inspector_test {

enum class Mode : std::int32_t { calm = 0, busy = 1, wild = 2 };

class Probe : public engine::Component {
 public:
  bool flag = false;
  std::int32_t count = 3;
  float speed = 1.5f;
  Mode mode = Mode::calm;
  engine::Color tint = engine::Color::White();
  engine::Ref<engine::SceneObject> target;
  std::vector<engine::Vec2> points;
  int authoringChanges = 0;
  void OnAuthoringChange() override { ++authoringChanges; }
};

inline void RegisterProbe(engine::TypeRegistry& r) {
  r.RegisterEnum<Mode>("Mode", {{"calm", Mode::calm}, {"busy", Mode::busy}, {"wild", Mode::wild}});
  r.RegisterComponent<Probe>("Probe")
      .Field("flag", &Probe::flag)
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("mode", &Probe::mode)
      .Field("tint", &Probe::tint)
      .Field("target", &Probe::target)
      .Field("points", &Probe::points)
      .ReadOnly("authoringChanges",
                [](const Probe& p, engine::WriteContext&) { return engine::Json(p.authoringChanges); });
}

inline constexpr const char* kScene = R"({
  "name": "Probe scene",
  "objects": [
    {"name": "Thing", "components": [{"type": "Probe", "fields": {"count": 3, "speed": 1.5}}]},
    {"name": "Other"}
  ]
}
)";

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class InspectorWorld : public testing_world::TestWorld {
 public:
  InspectorWorld() : dir(testing_world::MakeTempDir("hopfill-inspector")) {
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/scenes/probe.json") << kScene;
    engine::RegisterEngineTypes(registry);
    RegisterProbe(registry);
    loader = std::make_unique<engine::DataLoader>(Engine(), registry, dir);
    Engine().LoadSceneNow(loader->LoadSceneFile("scenes/probe.json"));
    inspector = std::make_unique<engine::inspector::Inspector>(Engine(), *loader);
    for (engine::SceneObject* o : Engine().ActiveScene().AllObjectsInHierarchyOrder()) {
      if (o->Name() == "Thing") thing = o;
    }
    probe = thing->GetComponent<Probe>();
  }
  ~InspectorWorld() {
    inspector.reset();
    std::filesystem::remove_all(dir);
  }

  std::string dir;
  engine::TypeRegistry registry;
  std::unique_ptr<engine::DataLoader> loader;
  std::unique_ptr<engine::inspector::Inspector> inspector;
  engine::SceneObject* thing = nullptr;
  Probe* probe = nullptr;
};

/// Dear ImGui with no window and no renderer: frames are built and thrown away.
class HeadlessImGui {
 public:
  HeadlessImGui() {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 900);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(context_); }

  /// One frame of `panel` with the mouse at (x, y), its left button down or up.
  void Frame(engine::inspector::Inspector& panel, float x = -1, float y = -1, bool down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    panel.Draw();
    ImGui::Render();
  }
  /// Moves to the middle of the widget `id` and clicks it (press, then release).
  bool Click(engine::inspector::Inspector& panel, const std::string& id) {
    Frame(panel);
    const auto rect = panel.FieldRect(id);
    if (!rect) return false;
    const float x = (rect->first.first + rect->second.first) / 2;
    const float y = (rect->first.second + rect->second.second) / 2;
    Frame(panel, x, y, false);
    Frame(panel, x, y, true);
    Frame(panel, x, y, false);
    Frame(panel, x, y, false);
    return true;
  }

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace inspector_test
