#pragma once
// The game's frame loop, where the platforms differ: the desktop loops until the game is done;
// a browser tab must never block, so there each frame is one call of the page's animation-frame
// callback (requestAnimationFrame, paced by the display) and the loop outlives main().
#include <functional>

namespace engine {
class Engine;
}

namespace engine::render {

class SceneRenderer;
class Window;

/// Draws the engine's active scene and shows it, unless that scene has not started: a load takes
/// effect at the end of a frame and the new scene's first-frame steps (the board's build, the
/// interface's canvases) run in the next one, so until then the window keeps the last frame it
/// showed. Returns whether a frame was drawn.
bool PresentFrame(Engine& engine, SceneRenderer& renderer, Window& window);

/// Calls `frame` once per displayed frame until it returns false, then `done` once.
/// On the desktop both happen before this returns. In the browser this returns at once and the
/// frames come later, so everything the two functions use must outlive the caller (and main).
void RunFrameLoop(std::function<bool()> frame, std::function<void()> done);

}  // namespace engine::render
