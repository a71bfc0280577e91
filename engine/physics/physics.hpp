#pragma once
// The least physics the game needs: bodies that move by their velocity in the fixed step, and
// trigger volumes that tell both objects when something enters, stays in and leaves them. There
// is no solid collision response: colliders that are not triggers only take part in triggers.
//
// Shapes are taken in world space from their object's position and lossy scale; rotation is
// ignored, so a box is always axis-aligned and a sphere's radius grows with the largest axis of
// the scale.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Engine;

/// A body that the physics world moves: each fixed step, gravity (with `useGravity`) changes
/// its velocity, then the velocity moves its object's world position. A kinematic body is moved
/// only by code.
class Rigidbody : public Component {
 public:
  [[nodiscard]] const Vec3& Velocity() const { return velocity_; }
  void SetVelocity(const Vec3& v) { velocity_ = v; }
  [[nodiscard]] bool IsKinematic() const { return isKinematic_; }  // = false
  void SetIsKinematic(bool on) { isKinematic_ = on; }
  [[nodiscard]] bool UseGravity() const { return useGravity_; }  // = false
  void SetUseGravity(bool on) { useGravity_ = on; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec3 velocity_{0.0f};
  bool isKinematic_ = false;
  bool useGravity_ = false;
};

/// A world-space axis-aligned box.
struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

class Collider : public Component {
 public:
  /// A trigger reports overlaps through OnTriggerEnter / Stay / Exit (= false).
  [[nodiscard]] bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on) { isTrigger_ = on; }
  /// The shape's centre in the object's local space (= 0, 0, 0).
  [[nodiscard]] const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& c) { center_ = c; }

  /// The world box around the shape.
  [[nodiscard]] virtual Aabb Bounds() const = 0;
  /// Whether the two shapes overlap (touching counts).
  [[nodiscard]] bool Overlaps(const Collider& other) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  [[nodiscard]] Vec3 WorldCenter() const;

 private:
  bool isTrigger_ = false;
  Vec3 center_{0.0f};
};

class BoxCollider : public Collider {
 public:
  /// Edge lengths in local units (= 1, 1, 1); scaled by the object's lossy scale.
  [[nodiscard]] const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& s) { size_ = s; }
  [[nodiscard]] Aabb Bounds() const override;

 private:
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  /// In local units (= 0.5); scaled by the largest axis of the object's lossy scale.
  [[nodiscard]] float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  [[nodiscard]] float WorldRadius() const;
  [[nodiscard]] Vec3 WorldCentre() const { return WorldCenter(); }
  [[nodiscard]] Aabb Bounds() const override;

 private:
  float radius_ = 0.5f;
};

/// The physics of one engine, made when the first body or collider is enabled
/// (Engine::Extension). Each fixed step, after OnFixedUpdate: bodies move, then every pair of
/// enabled colliders on different objects, at least one of them a trigger, is tested; a pair that
/// starts to overlap sends OnTriggerEnter, one that goes on overlapping OnTriggerStay, and one
/// that stops overlapping, or whose other side is switched off or destroyed, OnTriggerExit. Each
/// hook goes to every enabled component of both objects, each given the other side's collider.
/// Pairs are visited in the order their colliders were enabled.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Added to a body's velocity per second when it uses gravity (= 0, -9.81, 0).
  [[nodiscard]] const Vec3& Gravity() const { return gravity_; }
  void SetGravity(const Vec3& g) { gravity_ = g; }

  /// One step of `seconds`: moves the bodies, then sends the trigger hooks.
  void Step(float seconds);
  /// Overlapping pairs now (for tests and tools).
  [[nodiscard]] int ContactCount() const { return static_cast<int>(contacts_.size()); }

  // Called by bodies and colliders when they are enabled and disabled.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);

 private:
  struct Contact {
    Ref<Collider> a, b;
    bool touched = false;  // seen overlapping in this step
  };
  void UpdateTriggers();

  Engine& engine_;
  int callback_ = 0;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Collider>> colliders_;
  std::vector<Contact> contacts_;
};

}  // namespace engine
