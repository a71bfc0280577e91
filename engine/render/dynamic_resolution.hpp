#pragma once
// The resolution the 3D pass is drawn at, following the frame budget: a phone's screen at a pixel
// ratio of 3 has nine times the pixels of its layout, and a slow GPU spends a frame filling them.
// While frames run long the scene is drawn at a smaller share of the frame's pixels (and scaled
// up onto it); while they hold the budget it steps back up, until every pixel is drawn again. It
// never goes below one drawn pixel per layout pixel (1 / pixel ratio), what keeps a board's tiles
// sharp at arm's length; at a pixel ratio of 1 it stays at 1. The interface is drawn at the full
// pixel ratio whatever the scene's share is.
//
//   DynamicResolution resolution;
//   each frame: scale = resolution.FrameTook(seconds, devicePixelRatio);  (Window::FollowFrameBudget)
//
// Steps are few and slow on purpose: down after a few long frames in a row, up after two seconds
// within the budget, and after an up that had to come back down the next try waits twice as long,
// so a display that holds its rate at one step settles there instead of flickering between two.
namespace engine::render {

class DynamicResolution {
 public:
  struct Config {
    double budgetSeconds = 1.0 / 60;  // = 1/60 s
    float step = 0.85f;               // = 0.85: each step's factor on the scale
    int slowFrames = 3;               // = 3: long frames in a row before a step down
    int steadyFrames = 120;           // = 120: frames within the budget before a step up
  };

  DynamicResolution() : DynamicResolution(Config{}) {}
  explicit DynamicResolution(Config config) : config_(config), waitUp_(config.steadyFrames) {}

  /// Call once a frame with the time since the frame before (seconds) and the display's pixel
  /// ratio (drawn pixels per layout pixel); returns the share of the frame's width and height
  /// the 3D pass is drawn at, in [1 / pixel ratio, 1].
  float FrameTook(double seconds, float pixelRatio);

  [[nodiscard]] float Scale() const { return scale_; }

 private:
  Config config_;
  float scale_ = 1;
  int slow_ = 0;
  int steady_ = 0;
  int waitUp_;  // frames within the budget an up needs now (grows after a failed up)
  bool justWentUp_ = false;
};

}  // namespace engine::render
