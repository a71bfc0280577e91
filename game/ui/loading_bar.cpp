#include "game/ui/loading_bar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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
  if (label) {
    // Written only when it changes: a label's text is drawn again on every change.
    std::string text = fmt::format("Loading {}%", static_cast<int>(std::lround(shown_ * 100.0f)));
    if (text != label->GetText()) label->SetText(std::move(text));
  }
}

}  // namespace hopfill
