#pragma once
// A multicast event: handlers subscribe and unsubscribe by (object, method) and run in the order
// they subscribed, before Invoke returns. Invoke walks a copy of the list, so a handler may
// subscribe or unsubscribe while it runs (the change counts from the next Invoke).
#include <cstring>
#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

namespace hopfill {

template <typename... Args>
class ChangeEvent {
 public:
  template <typename T>
  void Subscribe(T* object, void (T::*method)(Args...)) {
    handlers_.push_back(Handler{Key::Of(object, method), [object, method](Args... a) {
                                  (object->*method)(a...);
                                }});
  }
  /// Removes the latest subscription of (object, method); nothing when there is none.
  template <typename T>
  void Unsubscribe(T* object, void (T::*method)(Args...)) {
    const Key key = Key::Of(object, method);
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
  struct Key {
    const void* object = nullptr;
    std::type_index type = typeid(void);
    unsigned char method[2 * sizeof(void*) + sizeof(std::ptrdiff_t)] = {};

    template <typename T, typename M>
    static Key Of(T* object, M m) {
      static_assert(sizeof(M) <= sizeof(Key::method), "A member pointer does not fit the key");
      Key k;
      k.object = object;
      k.type = typeid(M);
      std::memcpy(k.method, &m, sizeof(M));
      return k;
    }
    friend bool operator==(const Key& a, const Key& b) {
      return a.object == b.object && a.type == b.type &&
             std::memcmp(a.method, b.method, sizeof(a.method)) == 0;
    }
  };
  struct Handler {
    Key key;
    std::function<void(Args...)> call;
  };
  std::vector<Handler> handlers_;
};

}  // namespace hopfill
