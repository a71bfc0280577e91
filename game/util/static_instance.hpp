#pragma once
// Generic single-instance component bases. A class passes itself as T:
//
//   class TestSceneLoader : public PersistentSingleton<TestSceneLoader> { ... };
//   TestSceneLoader* loader = TestSceneLoader::Instance();   // null when absent
//
//   StaticInstance<T>       the newest component of T registers (an older one stays alive)
//   Singleton<T>            the first live one stays; a later one has its scene object destroyed
//   PersistentSingleton<T>  a Singleton whose object survives scene loads
// One registered instance per concrete class T. A destroyed instance reads as absent. At
// application quit the instance is cleared and its object destroyed.
//
// A class that overrides OnCreate or OnQuit calls the base's first.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace hopfill {

template <typename T>
class StaticInstance : public engine::Component {
 public:
  /// The registered component of T, or null.
  [[nodiscard]] static T* Instance() { return instance_.Get(); }

  void OnCreate() override { instance_ = static_cast<T*>(this); }

  void OnQuit() override {
    instance_ = nullptr;
    engine::Engine& e = Object().OwnerEngine();
    // Outside a frame the engine is shutting down and walking every object to tell it so; a
    // destroy now would free objects it has yet to visit. The run's end takes the object then.
    if (e.InFrame()) e.Destroy(Object());
  }

 protected:
  StaticInstance() = default;

 private:
  static inline engine::Ref<T> instance_;
};

template <typename T>
class Singleton : public StaticInstance<T> {
 public:
  void OnCreate() override {
    if (StaticInstance<T>::Instance() != nullptr) {
      DestroyCopy();
      return;
    }
    StaticInstance<T>::OnCreate();
  }

 protected:
  Singleton() = default;
  /// Destroys this copy's object at the end of the frame. Outside a frame (a scene built at start
  /// or by a tool) a destroy would be immediate, while the engine is still creating this very
  /// component: the copy is switched off now instead and goes at the end of the next frame.
  void DestroyCopy() {
    engine::SceneObject& object = this->Object();
    engine::Engine& e = object.OwnerEngine();
    if (e.InFrame()) {
      e.Destroy(object);
      return;
    }
    object.SetActive(false);
    const engine::Ref<engine::SceneObject> copy = object;
    auto id = std::make_shared<int>(0);
    *id = e.AddFrameCallback(engine::FramePhase::EndOfFrame, [&e, copy, id] {
      if (copy) e.Destroy(*copy);
      e.RemoveFrameCallback(*id);
    });
  }

  /// Whether this component is the one that stayed (false for a copy being destroyed).
  [[nodiscard]] bool IsTheInstance() const {
    return static_cast<const engine::Component*>(StaticInstance<T>::Instance()) == this;
  }
};

template <typename T>
class PersistentSingleton : public Singleton<T> {
 public:
  void OnCreate() override {
    Singleton<T>::OnCreate();
    // A copy on its way out is not moved into the scene that survives loads.
    if (this->IsTheInstance()) this->Object().OwnerEngine().DontDestroyOnLoad(this->Object());
  }

 protected:
  PersistentSingleton() = default;
};

}  // namespace hopfill
