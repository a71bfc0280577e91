/*
 * Moves bodies and reports trigger overlaps once per fixed step. Bodies and colliders enter the
 * engine's PhysicsWorld when enabled and leave it when disabled; the world's frame callback runs
 * Step, which moves the bodies first and then compares all collider pairs at their new places.
 * Contacts kept from the previous step tell a new overlap from a lasting or ended one. Handlers
 * run only after the contact list is final, and the loops work on copies, because a handler may
 * change the world's lists.
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/raycast.hpp"

namespace engine {

namespace {

// The boxes must meet on all three axes; `<=` makes touching faces count.
bool BoxesOverlap(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool SphereBoxOverlap(const SphereCollider& s, const Aabb& box) {
  const Vec3 c = s.WorldCentre();
  // The point of the box closest to the centre, or the centre itself when it lies inside. For a
  // box from 0 to 1 on each axis and a sphere at (2, 0.5, 0.5) with radius 1, it is (1, 0.5, 0.5):
  // the squared distance 1 is not above 1, so they overlap.
  const Vec3 nearest = glm::clamp(c, box.min, box.max);
  const Vec3 d = c - nearest;
  const float r = s.WorldRadius();
  return glm::dot(d, d) <= r * r;
}

bool Usable(const Ref<Collider>& c) {
  return c && c->IsActiveAndEnabled() && !c->Object().IsDestroyQueued();
}

using TriggerHook = void (Component::*)(Collider&);

/// Calls `hook(other)` on every enabled component of `target`'s object; handlers may switch
/// objects off or destroy them, so each component is checked before its call.
void SendTo(const Ref<Collider>& target, const Ref<Collider>& other, TriggerHook hook,
            const char* name) {
  if (!target || !other || !target->Object().ActiveInHierarchy()) return;
  std::vector<Ref<Component>> list;
  // Copied first, since a handler may change the object's component list during the loop.
  for (const auto& c : target->Object().Components()) list.emplace_back(c);
  for (const Ref<Component>& c : list) {
    if (c && c->IsActiveAndEnabled() && other) {
      Component* target = c.Get();
      target->Object().OwnerEngine().CallHook(*target, name, [&] { (target->*hook)(*other); });
    }
  }
}

PhysicsWorld* WorldOf(const Component& c, bool make) {
  Engine& e = c.Object().OwnerEngine();
  return make ? &e.Extension<PhysicsWorld>() : e.FindExtension<PhysicsWorld>();
}

}  // namespace

// ---- bodies and shapes -----------------------------------------------------------------------

void Rigidbody::OnEnable() { WorldOf(*this, true)->Add(*this); }
void Rigidbody::OnDisable() {
  // Looks the world up without making one, so switching a body off never creates physics.
  if (PhysicsWorld* w = WorldOf(*this, false)) w->Remove(*this);
}
void Collider::OnEnable() {
  WorldOf(*this, true)->Add(*this);
  Object().OwnerEngine().Extension<PointerRaycaster>();  // colliders can be pressed from now on
}
void Collider::OnDisable() {
  if (PhysicsWorld* w = WorldOf(*this, false)) w->Remove(*this);
}

Vec3 Collider::WorldCenter() const {
  return Transform().Position() + Transform().LossyScale() * center_;
}

bool Collider::Overlaps(const Collider& other) const {
  const auto* sa = dynamic_cast<const SphereCollider*>(this);
  const auto* sb = dynamic_cast<const SphereCollider*>(&other);
  if (sa && sb) {
    const Vec3 d = sa->WorldCentre() - sb->WorldCentre();
    const float r = sa->WorldRadius() + sb->WorldRadius();
    return glm::dot(d, d) <= r * r;
  }
  if (sa) return SphereBoxOverlap(*sa, other.Bounds());
  if (sb) return SphereBoxOverlap(*sb, Bounds());
  return BoxesOverlap(Bounds(), other.Bounds());
}

Aabb BoxCollider::Bounds() const {
  // A negative scale would swap min and max and break the overlap tests, hence the absolute value.
  const Vec3 half = glm::abs(size_ * Transform().LossyScale()) * 0.5f;
  const Vec3 c = WorldCenter();
  return {c - half, c + half};
}

float SphereCollider::WorldRadius() const {
  const Vec3 s = glm::abs(Transform().LossyScale());
  // Radius 0.5 with scale (1, -3, 2) gives 1.5.
  return std::fabs(radius_) * std::max({s.x, s.y, s.z});
}

Aabb SphereCollider::Bounds() const {
  const Vec3 c = WorldCenter();
  const Vec3 r(WorldRadius());
  return {c - r, c + r};
}

// ---- the world -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
  callback_ = engine_.AddFrameCallback(FramePhase::FixedStep,
                                       [this] { Step(engine_.Time().FixedDelta()); });
}

PhysicsWorld::~PhysicsWorld() { engine_.RemoveFrameCallback(callback_); }

void PhysicsWorld::Add(Rigidbody& body) {
  // Removing first keeps a body from being listed, and so moved, twice; it also clears out empty
  // references.
  Remove(body);
  bodies_.emplace_back(body);
}
void PhysicsWorld::Remove(Rigidbody& body) {
  std::erase_if(bodies_, [&body](const Ref<Rigidbody>& b) { return !b || b.Get() == &body; });
}
void PhysicsWorld::Add(Collider& collider) {
  Remove(collider);
  colliders_.emplace_back(collider);
}
void PhysicsWorld::Remove(Collider& collider) {
  // Its contacts stay until the next step, which sends the other side its exit.
  std::erase_if(colliders_,
                [&collider](const Ref<Collider>& c) { return !c || c.Get() == &collider; });
}

void PhysicsWorld::Step(float seconds) {
  const std::vector<Ref<Rigidbody>> bodies = bodies_;  // a handler may add or remove some
  for (const Ref<Rigidbody>& b : bodies) {
    if (!b || !b->IsActiveAndEnabled() || b->IsKinematic()) continue;
    // Velocity changes before position, so the new speed already counts in this step: from rest,
    // with the default gravity and 0.02 s, it becomes -0.1962 and the body drops 0.003924.
    if (b->UseGravity()) b->SetVelocity(b->Velocity() + gravity_ * seconds);
    engine::Transform& t = b->Transform();
    t.SetPosition(t.Position() + b->Velocity() * seconds);
  }
  UpdateTriggers();
}

void PhysicsWorld::UpdateTriggers() {
  for (Contact& c : contacts_) c.touched = false;
  const std::vector<Ref<Collider>> colliders = colliders_;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    const Ref<Collider>& a = colliders[i];
    if (!Usable(a)) continue;
    // Starting at i + 1 visits each pair once and never tests a collider against itself.
    for (std::size_t j = i + 1; j < colliders.size(); ++j) {
      const Ref<Collider>& b = colliders[j];
      if (!Usable(b) || (!a->IsTrigger() && !b->IsTrigger())) continue;
      if (&a->Object() == &b->Object() || !a->Overlaps(*b)) continue;
      // Matched in either order, because a collider enabled again moves to the end of the list and
      // can swap the pair.
      const auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
        return (c.a == a && c.b == b) || (c.a == b && c.b == a);
      });
      if (it != contacts_.end()) {
        it->touched = true;
      } else {
        entered.emplace_back(a, b);
      }
    }
  }
  // The hooks run after the walk: they may move, switch off or destroy anything.
  std::vector<Contact> stayed, left;
  // A contact ends when its shapes no longer overlap or when either side is no longer usable.
  for (Contact& c : contacts_) (c.touched && Usable(c.a) && Usable(c.b) ? stayed : left).push_back(c);
  contacts_ = stayed;
  // New pairs are stored as contacts now but are not in `stayed`, so they get Enter in this step
  // and their first Stay in the next.
  for (const auto& [a, b] : entered) contacts_.push_back({a, b, true});
  for (const Contact& c : left) {
    // A side that is switched off or queued for destruction gets no exit itself; only the usable
    // side is told.
    if (Usable(c.a)) SendTo(c.a, c.b, &Component::OnTriggerExit, "OnTriggerExit");
    if (Usable(c.b)) SendTo(c.b, c.a, &Component::OnTriggerExit, "OnTriggerExit");
  }
  for (const auto& [a, b] : entered) {
    SendTo(a, b, &Component::OnTriggerEnter, "OnTriggerEnter");
    SendTo(b, a, &Component::OnTriggerEnter, "OnTriggerEnter");
  }
  for (const Contact& c : stayed) {
    SendTo(c.a, c.b, &Component::OnTriggerStay, "OnTriggerStay");
    SendTo(c.b, c.a, &Component::OnTriggerStay, "OnTriggerStay");
  }
}

}  // namespace engine
