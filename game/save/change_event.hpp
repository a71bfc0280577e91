#pragma once
// The change events of the saveable assets are the engine's multicast events.
#include "engine/core/event.hpp"

namespace hopfill {

template <typename... Args>
using ChangeEvent = engine::Event<Args...>;

}  // namespace hopfill
