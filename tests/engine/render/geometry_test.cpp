/*
 * Checks, without opening a window, the numbers that drawing relies on: mesh vertices and indices,
 * view and projection matrices, interface rectangles in pixels, and the pixel box in which two
 * lists of interface items differ. The tests walk tables of cases with expected results worked out
 * by hand or bounds to stay within. Both view tests go through Project and then InFrame, which
 * take a world point to normalised device coordinates and compare it with the visible cube. Where
 * a test needs an engine, it is there to own the objects whose components are measured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/renderer.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/ui_pass.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

TEST(BuildMesh, EveryMeshIsClosedAndMatchesItsSize) {
  struct Case {
    const char* name;
    Vec3 halfExtents;
  } cases[] = {
      {"cube", {0.5f, 0.5f, 0.5f}},     {"tile", {0.5f, 0.05f, 0.5f}},
      {"sphere", {0.5f, 0.5f, 0.5f}},   {"capsule", {0.5f, 1, 0.5f}},
      {"cylinder", {0.5f, 1, 0.5f}},    {"quad", {0.5f, 0.5f, 0}},
  };
  // A mesh added to the renderer without a row here makes the counts differ and stops the test.
  ASSERT_EQ(std::size(cases), engine::render::SceneRenderer::MeshNames().size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = engine::render::BuildMesh(c.name);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    EXPECT_EQ(m.halfExtents, c.halfExtents);
    // Starts inside out, so the first vertex sets both bounds.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      // Normals point away from the centre (the quad's faces the viewer at -z).
      if (std::string(c.name) != "quad") {
        // The meshes are centred on the origin, so a vertex's position is also its direction from
        // the centre. The quad lies in the plane z = 0, where a normal along z gives 0 whichever
        // way it points.
        EXPECT_GE(glm::dot(v.normal, v.position), 0.0f);
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Checking both ends catches a mesh of the right size that is off centre: the capsule must
      // reach from y = -1 to y = 1.
      EXPECT_NEAR(hi[axis], c.halfExtents[axis], 1e-4f);
      EXPECT_NEAR(lo[axis], -c.halfExtents[axis], 1e-4f);
    }
    // An assertion that stops the test, because the loop below uses these indices to read the
    // vertex array unchecked.
    for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
    // No triangle is degenerate.
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                 d = m.vertices[m.indices[t + 2]].position;
      // The length of the cross product is twice the triangle's area, so it is zero when corners
      // coincide or lie on one line.
      EXPECT_GT(glm::length(glm::cross(b - a, d - a)), 1e-7f) << "triangle " << t / 3;
    }
  }
  // An unknown name gives an empty mesh rather than an exception.
  EXPECT_TRUE(engine::render::BuildMesh("teapot").vertices.empty());
}

// Divides by clip.w, so a point in the plane of a perspective camera (w = 0) has no usable result;
// the tests keep clear of it.
Vec3 Project(const engine::render::View& v, const Vec3& p) {
  const Vec4 clip = v.projection * v.view * Vec4(p, 1);
  return Vec3(clip) / clip.w;
}

// Depth counts as well as x and y, with OpenGL's range of -1 to 1; points exactly on an edge are
// in.
bool InFrame(const Vec3& ndc) {
  return std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1 && std::abs(ndc.z) <= 1;
}

// With no camera, everything drawn is in the frame, whatever its size or the frame's shape.
TEST(MakeView, TheDefaultViewFramesTheObjects) {
  struct Case {
    Vec3 lo, hi;
    int width, height;
  } cases[] = {
      {{0, -0.05f, 0}, {9, 0.05f, 9}, 540, 960},        // a small board, portrait
      {{0, -0.05f, 0}, {99, 1, 99}, 960, 540},          // a 100 x 100 board, landscape
      {{-3, 0, 40}, {-2, 30, 41}, 500, 500},            // a tall thing far from the origin
      {{5, 5, 5}, {5, 5, 5}, 300, 200},                 // a single point
  };
  for (const Case& c : cases) {
    const auto v = engine::render::MakeView(nullptr, c.width, c.height, c.lo, c.hi);
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of `corner` choose between lo and hi for x, y and z: corner 5 (binary 101)
      // is hi.x, lo.y, hi.z. The frame is convex, so a box whose eight corners are in it is wholly
      // in it.
      const Vec3 p((corner & 1) ? c.hi.x : c.lo.x, (corner & 2) ? c.hi.y : c.lo.y,
                   (corner & 4) ? c.hi.z : c.lo.z);
      EXPECT_TRUE(InFrame(Project(v, p))) << p.x << " " << p.y << " " << p.z;
    }
  }
  // Nothing to frame: the origin is in view.
  const auto empty = engine::render::MakeView(nullptr, 100, 100, Vec3(1), Vec3(-1));
  // The box above has lo greater than hi, which stands for no objects at all.
  EXPECT_TRUE(InFrame(Project(empty, Vec3(0))));
}

TEST(MakeView, ACameraLooksAlongItsForward) {
  engine::Engine e;
  auto& o = e.CreateObject("cam");
  auto& cam = o.AddComponent<engine::Camera>();
  o.Transform().SetPosition({10, 2, 0});
  o.Transform().SetEulerAngles({0, 90, 0});  // now looking along world +x
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    cam.orthographic = ortho;
    const auto v = engine::render::MakeView(&cam, 200, 100, Vec3(0), Vec3(0));
    EXPECT_TRUE(InFrame(Project(v, {15, 2, 0})));
    // This point is on the camera's axis, so x and y project to the middle and depth alone must
    // reject it.
    EXPECT_FALSE(InFrame(Project(v, {5, 2, 0})));  // behind
    // Its right is world -z, its up world +y.
    EXPECT_GT(Project(v, {15, 2, -1}).x, 0.05f);
    // The margin above zero fails a mirrored axis as well as one that has collapsed to the middle.
    EXPECT_GT(Project(v, {15, 3, 0}).y, 0.05f);
    EXPECT_EQ(v.background, cam.background);
  }
}

TEST(LayoutRect, AnchorsPivotsAndParents) {
  engine::Engine e;
  struct Case {
    const char* what;
    // Size is the anchors' span plus `size`; the pivot sits at its own fraction of that span,
    // moved by `position`. On a 400-pixel screen the stretched case is 400 - 20 = 380 wide with
    // its pivot at x = 200, so it runs from 200 - 190 = 10 to 390. y grows upwards.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Vec2 min, max;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 175}, {250, 225}},
      {"moved from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50},
       {160, 155}, {260, 205}},
      {"bottom-left corner, pivot at its own corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {20, 10},
       {5, 5}, {25, 15}},
      {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 40}, {360, 360}, {400, 400}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20},
       {390, 380}},
      {"a bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {0, 370}, {400, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& o = e.CreateObject(c.what);
    auto& r = o.AddComponent<engine::RectTransform>();
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetAnchoredPosition(c.position);
    r.SetSizeDelta(c.size);
    const auto box = engine::render::LayoutRect(r, 400, 400);
    EXPECT_EQ(box.min, c.min);
    EXPECT_EQ(box.max, c.max);
  }
  // A child lays out inside its parent's rectangle; a parent without one passes the screen on.
  auto& parent = e.CreateObject("parent");
  auto& pr = parent.AddComponent<engine::RectTransform>();
  pr.SetAnchorMin({0, 0});
  pr.SetAnchorMax({0, 0});
  pr.SetPivot({0, 0});
  pr.SetAnchoredPosition({100, 100});
  pr.SetSizeDelta({200, 100});
  auto& plain = e.CreateObject("plain", &parent.Transform());
  auto& child = e.CreateObject("child", &parent.Transform());
  auto& cr = child.AddComponent<engine::RectTransform>();
  cr.SetAnchorMin({1, 0});
  cr.SetAnchorMax({1, 1});
  cr.SetPivot({1, 0.5f});
  cr.SetSizeDelta({50, 0});
  // The parent covers (100, 100) to (300, 200). The child hangs from its right edge at x = 300, 50
  // wide with the pivot on its right side, and takes the parent's full height.
  auto box = engine::render::LayoutRect(cr, 400, 400);
  EXPECT_EQ(box.min, Vec2(250, 100));
  EXPECT_EQ(box.max, Vec2(300, 200));
  auto& grandchild = e.CreateObject("grandchild", &plain.Transform());
  auto& gr = grandchild.AddComponent<engine::RectTransform>();
  gr.SetSizeDelta({10, 10});
  box = engine::render::LayoutRect(gr, 400, 400);
  // Centred on the screen: (400 - 10) / 2 = 195. Inside the outer parent's rectangle x would be
  // 195 too, but y would be 145, so y is what tells the two apart.
  EXPECT_EQ(box.min, Vec2(195, 195));
}

// What a kept interface must draw again: everything a changed, added or removed item covers, and
// nothing an unchanged one alone covers.
TEST(ChangedBox, CoversWhatChangedAndNothingElse) {
  using engine::render::PixelBox;
  using engine::render::Quad;
  using engine::render::UiItem;
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  const UiItem panel{Quad(0, 0, 100, 20, grey)};
  // Fractional edges grow outwards to whole pixels: x from 10.5 to 40 covers 10 to 40, y from 30
  // to 50.25 covers 30 to 51, hence the box {10, 30, 30, 21} below.
  const UiItem button{Quad(10.5f, 30, 40, 50.25f, grey)};
  UiItem label{Quad(60, 30, 90, 45, engine::Color::White()), 7, {62, 32, 20, 10}, 1};
  UiItem relabelled = label;  // the same texture number, remade with other text
  relabelled.serial = 2;
  UiItem tinted = button;
  tinted.quad.color[0] = 0.4f;
  const UiItem moved{Quad(10, 60, 30, 70, grey)};
  const UiItem hanging{Quad(-10, 90, 20, 130, grey)};
  const UiItem upsideDown{Quad(0, 100, 100, 0, grey)};
  struct Case {
    const char* what;
    // Items are compared place by place. With the panel put in front, button meets panel, label
    // meets button and the last label is new, so the box joins all three instead of covering the
    // panel alone.
    std::vector<UiItem> shown, next;
    PixelBox want;
  } cases[] = {
      {"nothing changed", {panel, button, label}, {panel, button, label}, {}},
      {"a tint", {panel, button, label}, {panel, tinted, label}, {10, 30, 30, 21}},
      {"a label remade, cut to its clip", {panel, label}, {panel, relabelled}, {62, 32, 20, 10}},
      {"an item moved", {panel, button}, {panel, moved}, {10, 30, 30, 40}},
      {"one added at the end", {panel}, {panel, button}, {10, 30, 30, 21}},
      {"one removed", {panel, button}, {panel}, {10, 30, 30, 21}},
      {"one put in front shifts the rest", {button, label}, {panel, button, label},
       {0, 0, 100, 51}},
      {"cut to the target", {}, {hanging}, {0, 90, 20, 10}},
      {"a quad given either way round", {}, {upsideDown}, {0, 0, 100, 100}},
      {"an empty list", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelBox got = engine::render::ChangedBox(c.shown, c.next, 100, 100);
    EXPECT_EQ(got, c.want) << got.x << "," << got.y << " " << got.width << "x" << got.height;
  }
}

}  // namespace
