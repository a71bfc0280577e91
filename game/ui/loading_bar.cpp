#include "game/ui/loading_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/flow/scene_system.hpp"

namespace hopfill {

void LoadingBar::OnStart() { Show(0.0f); }

void LoadingBar::OnLateUpdate() {
  // Late, so the frame draws the progress its routine stored in this frame's update phase.
  Show(SceneSystem::instance ? SceneSystem::instance->LoadingProgress() : 0.0f);
}

void LoadingBar::Show(float progress) {
  shown_ = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
  if (fill) {
    fill->SetAnchorMin({0.0f, 0.0f});
    fill->SetAnchorMax({shown_, 1.0f});
  }
  if (label)
    label->SetText(fmt::format("Loading {}%", static_cast<int>(std::lround(shown_ * 100.0f))));
}

}  // namespace hopfill
