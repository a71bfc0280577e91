#pragma once
// The game's frame loop, where the platforms differ: the desktop loops until the game is done;
// a browser tab must never block, so there each frame is one call of the page's animation-frame
// callback (requestAnimationFrame, paced by the display) and the loop outlives main().
#include <functional>

namespace engine::render {

/// Calls `frame` once per displayed frame until it returns false, then `done` once.
/// On the desktop both happen before this returns. In the browser this returns at once and the
/// frames come later, so everything the two functions use must outlive the caller (and main).
void RunFrameLoop(std::function<bool()> frame, std::function<void()> done);

}  // namespace engine::render
