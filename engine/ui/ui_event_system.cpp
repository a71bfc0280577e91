/*
 * Keeps a record per pointer and turns each frame's mouse or touch state into hook calls on UI
 * objects. Process runs in the input phase, hit-tests the pointer's position and passes the result
 * to Hover, Press, Move and Release, which update the record and send the events. HitTest and Walk
 * lay the tree out afresh for each test, so there is no stored geometry to keep in step. Handlers
 * run in the middle of these steps, so the pressed, dragging, position and hover state they could
 * see through this class is mostly written before an event goes out.
 */
#include "engine/ui/ui_event_system.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer_dispatch.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

constexpr std::uint32_t kPointerHooks =
    kHookPointerDown | kHookPointerUp | kHookPointerClick | kHookDrag;


const Canvas* EnabledCanvasOn(const SceneObject& o) {
  for (const Canvas* c : o.GetComponents<Canvas>()) {
    if (c->Enabled()) return c;
  }
  return nullptr;
}

bool Hittable(const SceneObject& o) {
  if (!o.GetComponent<RectTransform>()) return false;
  for (const auto& c : o.Components()) {
    // A disabled graphic or handler does not make its element hittable.
    if (!c->IsActiveAndEnabled()) continue;
    if (c->Hooks() & kPointerHooks) return true;
    if (const auto* g = dynamic_cast<const Graphic*>(c); g && g->RaycastTarget()) return true;
  }
  return false;
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : engine_(engine) {
  callback_ = engine_.AddFrameCallback(FramePhase::Input, [this] { Process(); });
}

// The callback holds `this`, so it must be removed before this object goes away.
UiEventSystem::~UiEventSystem() { engine_.RemoveFrameCallback(callback_); }

void UiEventSystem::AddCanvas(Canvas& canvas) {
  // Removing first prevents duplicates and moves a canvas enabled again to the end, above others
  // of the same order.
  RemoveCanvas(canvas);
  canvases_.emplace_back(canvas);
}

void UiEventSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&canvas](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
}

void UiEventSystem::Walk(const SceneObject& object, const UiLayout& parent, const Vec2& point,
                         int width, int height, SceneObject*& best) const {
  // The object's own flag is enough, because the walk starts under an active canvas and stops
  // here, skipping everything below an inactive object.
  if (!object.ActiveSelf() || object.IsDestroyQueued()) return;
  UiLayout layout = parent;
  if (const auto* rect = object.GetComponent<RectTransform>()) {
    const Canvas* nested = EnabledCanvasOn(object);
    layout = nested ? CanvasLayout(*nested, width, height) : ChildLayout(*rect, parent);
    if (layout.Screen().Contains(point) && Hittable(object)) {
      // Parents are visited before children and siblings in order, so a later match lies on top
      // and simply overwrites an earlier one.
      best = const_cast<SceneObject*>(&object);
    }
  }
  // Children are walked even when the point misses their parent, so one that sticks out of its
  // parent's rectangle can still be hit. Under an object without a RectTransform they get the
  // outer layout unchanged.
  for (const Transform* child : object.Transform().Children()) {
    Walk(child->Object(), layout, point, width, height, best);
  }
}

SceneObject* UiEventSystem::HitTest(const Vec2& screen) const {
  const int width = engine_.Input().ScreenWidth(), height = engine_.Input().ScreenHeight();
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& c : canvases_) {
    if (!c || !c->IsActiveAndEnabled() || c->Object().IsDestroyQueued()) continue;
    // A canvas inside another is walked as part of the outer one.
    const Transform* up = c->Transform().Parent();
    while (up && !EnabledCanvasOn(up->Object())) up = up->Parent();
    if (!up) roots.push_back(c.Get());
  }
  // The sort must be stable: canvases of equal order keep the order they were enabled in, and the
  // last one walked wins.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  SceneObject* best = nullptr;
  for (const Canvas* c : roots) {
    const SceneObject& o = c->Object();
    const UiLayout layout = CanvasLayout(*c, width, height);
    if (o.GetComponent<RectTransform>() && layout.Screen().Contains(screen) && Hittable(o)) {
      best = const_cast<SceneObject*>(&o);
    }
    for (const Transform* child : o.Transform().Children()) {
      Walk(child->Object(), layout, screen, width, height, best);
    }
  }
  return best;
}

bool UiEventSystem::IsPointerOverElement(int pointerId) const {
  for (const Pointer& p : pointers_) {
    if (p.id != pointerId) continue;
    // A pressed element keeps the pointer even after it has slid off.
    if (p.pressed && p.downTarget) return true;
    return !p.hoverChain.empty() && p.hoverChain.front();
  }
  return false;
}

// Finds the record of a pointer or adds one. Adding may move the vector's storage, so a reference
// returned earlier must not be used after a call with a new id.
UiEventSystem::Pointer& UiEventSystem::PointerFor(int id) {
  for (Pointer& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.push_back(Pointer{});
  pointers_.back().id = id;
  return pointers_.back();
}

PointerEvent UiEventSystem::Event(const Pointer& p, const Vec2& position) const {
  PointerEvent e;
  e.position = position;
  // Measured from the last position, so Move and Release build the event before they overwrite it.
  // Press overwrites it first, so its delta is zero.
  e.delta = position - p.lastPosition;
  e.pressPosition = p.pressPosition;
  e.pointerId = p.id;
  return e;
}

void UiEventSystem::Process() {
  const InputState& input = engine_.Input();
  if (input.TouchCount() == 0) {
    // Fingers that vanished without an end are let go, without a click.
    for (Pointer& p : pointers_) {
      if (p.id >= 0 && p.pressed) Release(p, p.lastPosition, nullptr, true);
    }
    std::erase_if(pointers_, [](const Pointer& p) { return p.id >= 0 && !p.pressed; });

    const Vec2 at = input.MousePosition();
    SceneObject* hit = HitTest(at);
    Pointer& mouse = PointerFor(kMousePointer);
    // Hover goes before the press, so an element hears the enter before the down.
    Hover(mouse, at, hit);
    // Went down while already pressed: the button came up and went down again within the frame
    // (a quick re-press, or a finger lifting as the next one lands). The old press ends first.
    if (input.GetMouseButtonDown(0) && mouse.pressed) {
      Move(mouse, at);
      Release(mouse, at, hit, false);
    }
    if (input.GetMouseButtonDown(0) && !mouse.pressed) Press(mouse, at, hit);
    // This also runs in the frame of the press, so a button already up again gets its release, and
    // its click, at once.
    if (mouse.pressed) {
      Move(mouse, at);
      if (!input.GetMouseButton(0)) Release(mouse, at, hit, false);
    }
    return;
  }

  for (const Touch& t : input.Touches()) {
    const Vec2 at = t.position;
    Pointer& p = PointerFor(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began: {
        SceneObject* hit = HitTest(at);
        if (p.pressed) Release(p, p.lastPosition, nullptr, true);  // a reused id: end the old press
        Hover(p, at, hit);
        Press(p, at, hit);
        break;
      }
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (p.pressed) Move(p, at);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        SceneObject* hit = HitTest(at);
        if (p.pressed) {
          // The last movement counts before the release: a jump past the threshold in this frame
          // becomes a drag and prevents the click.
          Move(p, at);
          Release(p, at, hit, t.phase == TouchPhase::Canceled);
        }
        // A null hit empties the hover chain, which sends the exits and lets the record be erased
        // below.
        Hover(p, at, nullptr);
        break;
      }
    }
  }
  // Touches gone from the list (an ended one is dropped the frame after) are let go.
  for (Pointer& p : pointers_) {
    if (p.id < 0 || !p.pressed) continue;
    const bool present = std::any_of(input.Touches().begin(), input.Touches().end(),
                                     [&p](const Touch& t) { return t.fingerId == p.id; });
    if (!present) Release(p, p.lastPosition, nullptr, true);
  }
  std::erase_if(pointers_,
                [](const Pointer& p) { return p.id >= 0 && !p.pressed && p.hoverChain.empty(); });
}

void UiEventSystem::Press(Pointer& p, const Vec2& position, SceneObject* hit) {
  p.pressed = true;
  p.dragging = false;
  p.pressPosition = position;
  p.lastPosition = position;
  // Each hook is looked up separately, so one press can send its down to a label and its click to
  // the button around it.
  p.downTarget = PointerHandlerOf(hit, kHookPointerDown);
  p.upTarget = PointerHandlerOf(hit, kHookPointerUp);
  p.clickTarget = PointerHandlerOf(hit, kHookPointerClick);
  p.dragTarget = PointerHandlerOf(hit, kHookDrag);
  SendPointerEvent(engine_, p.downTarget, &Component::OnPointerDown, "OnPointerDown",
                   Event(p, position));
}

void UiEventSystem::Move(Pointer& p, const Vec2& position) {
  if (position == p.lastPosition) return;
  const PointerEvent e = Event(p, position);
  p.lastPosition = position;
  if (!p.dragging) {
    // The distance is taken from the press, not from the last move. With a threshold of 10, a
    // press at (100, 100) moved to (106, 100) is 6 away and sends nothing; moved on to (106, 108)
    // it is 10 away and the drag begins, with a delta of (0, 8).
    if (!p.dragTarget || Distance(position, p.pressPosition) < dragThreshold_) return;
    p.dragging = true;
    SendPointerEvent(engine_, p.dragTarget, &Component::OnBeginDrag, "OnBeginDrag", e);
  }
  SendPointerEvent(engine_, p.dragTarget, &Component::OnDrag, "OnDrag", e);
}

void UiEventSystem::Release(Pointer& p, const Vec2& position, SceneObject* hit, bool canceled) {
  PointerEvent e = Event(p, position);
  p.pressed = false;
  p.lastPosition = position;
  SendPointerEvent(engine_, p.upTarget, &Component::OnPointerUp, "OnPointerUp", e);
  // Handlers are compared, not hit elements, so pressing a button's label and releasing on its
  // background still clicks.
  if (!canceled && !p.dragging && p.clickTarget &&
      PointerHandlerOf(hit, kHookPointerClick) == p.clickTarget.Get()) {
    e.clickCount = 1;
    SendPointerEvent(engine_, p.clickTarget, &Component::OnPointerClick, "OnPointerClick", e);
    e.clickCount = 0;
  }
  if (p.dragging) SendPointerEvent(engine_, p.dragTarget, &Component::OnEndDrag, "OnEndDrag", e);
  p.dragging = false;
  // Cleared last, because the sends above still read the targets.
  p.downTarget = p.upTarget = p.clickTarget = p.dragTarget = nullptr;
}

void UiEventSystem::Hover(Pointer& p, const Vec2& position, SceneObject* hit) {
  std::vector<Ref<SceneObject>> chain;
  for (Transform* t = hit ? &hit->Transform() : nullptr; t; t = t->Parent()) {
    chain.emplace_back(t->Object());
  }
  // An unchanged chain ends here, so a pointer resting on an element sends no repeated events.
  if (chain == p.hoverChain) return;
  const auto inChain = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& o) {
    return std::find(list.begin(), list.end(), o) != list.end();
  };
  const std::vector<Ref<SceneObject>> old = std::move(p.hoverChain);
  p.hoverChain = chain;
  const PointerEvent e = Event(p, position);
  for (const Ref<SceneObject>& o : old) {
    if (o && !inChain(chain, o))
      SendPointerEvent(engine_, o, &Component::OnPointerExit, "OnPointerExit", e);
  }
  // Objects in both chains hear nothing: going from a button to the label inside it sends an enter
  // to the label alone, and no exit to the button.
  for (const Ref<SceneObject>& o : chain) {
    if (!inChain(old, o))
      SendPointerEvent(engine_, o, &Component::OnPointerEnter, "OnPointerEnter", e);
  }
}

}  // namespace engine
