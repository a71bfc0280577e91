#pragma once
// Multicast events: handlers subscribe and unsubscribe by (object, method) and run in the order
// they subscribed, before Invoke returns; raising with no subscriber does nothing.
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

/// Names a subscription by its object and member function, so it can be removed by the same pair.
struct MethodKey {
  const void* object = nullptr;
  std::type_index type = typeid(void);
  unsigned char method[2 * sizeof(void*) + sizeof(std::ptrdiff_t)] = {};

  template <typename T, typename M>
  static MethodKey Of(const T* object, M m) {
    static_assert(sizeof(M) <= sizeof(MethodKey::method), "A member pointer does not fit the key");
    MethodKey k;
    k.object = object;
    k.type = typeid(M);
    std::memcpy(k.method, &m, sizeof(M));
    return k;
  }
  friend bool operator==(const MethodKey& a, const MethodKey& b) {
    return a.object == b.object && a.type == b.type &&
           std::memcmp(a.method, b.method, sizeof(a.method)) == 0;
  }
};

/// Invoke walks a copy of the list, so a handler may subscribe or unsubscribe while it runs (the
/// change counts from the next Invoke).
template <typename... Args>
class Event {
 public:
  template <typename T>
  void Subscribe(T* object, void (T::*method)(Args...)) {
    handlers_.push_back(Handler{MethodKey::Of(object, method), [object, method](Args... a) {
                                  (object->*method)(a...);
                                }});
  }
  /// Removes the latest subscription of (object, method); nothing when there is none.
  template <typename T>
  void Unsubscribe(T* object, void (T::*method)(Args...)) {
    const MethodKey key = MethodKey::Of(object, method);
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->key == key) {
        handlers_.erase(std::next(it).base());
        return;
      }
    }
  }
  void Invoke(Args... args) const {
    if (handlers_.empty()) return;
    const std::vector<Handler> snapshot = handlers_;
    for (const Handler& h : snapshot) h.call(args...);
  }
  [[nodiscard]] std::size_t SubscriberCount() const { return handlers_.size(); }

 private:
  struct Handler {
    MethodKey key;
    std::function<void(Args...)> call;
  };
  std::vector<Handler> handlers_;
};

}  // namespace engine
