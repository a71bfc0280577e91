/*
 * Keeps a bounded counter and a level in assets whose setters store the value, raise the change
 * event and then save, so listeners run before the save. Enabling an asset calls Initialize with
 * its name and then loads; the read functions raise the same event but do not save. Registration
 * binds the authored fields, and a mouse press raises a counter through the ordinary increase
 * path.
 */
#include "game/save/resource.hpp"

#include <limits>

#include "engine/input/input_state.hpp"
#include "engine/io/settings.hpp"
#include "engine/data/type_registry.hpp"

namespace hopfill {

// The comparison is made in 64 bits, so the cast only sees values that fit: 2147483647 + 5 gives
// 2147483647 instead of wrapping.
std::int32_t SaturateToInt32(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

std::int32_t ClampTo(std::int32_t v, std::int32_t minimum, std::int32_t maximum) {
  if (v < minimum) return minimum;
  if (v > maximum) return maximum;
  return v;
}

// ---- Resource ---------------------------------------------------------------------------------

void Resource::SetAmount(std::int32_t v) {
  amount_ = ClampTo(v, minimum_, maximum_);
  OnValueChanged.Invoke(amount_);
  Save([this](BinaryWriter& w) { WriteData(w); });
}

void Resource::Increase(std::int32_t increaseAmount) {
  if (amount_ >= maximum_) return;
  // The step is clamped, not the room left. With bounds 0 to 100 and amount 98, a step of 5 makes
  // 103, which SetAmount cuts to 100; a step of -3 becomes 0, yet the event and the save still
  // happen.
  const std::int32_t step = ClampTo(increaseAmount, minimum_, maximum_);
  SetAmount(SaturateToInt32(std::int64_t{amount_} + step));
}

void Resource::MaximumIncrease() {
  if (amount_ < maximum_) SetAmount(maximum_);
}

void Resource::Decrease(std::int32_t count) {
  // SetAmount stops the result at the minimum: 3 minus 5 gives -2, stored as 0 when the minimum is
  // 0. The count itself is not clamped, so a negative one raises the amount.
  if (minimum_ < amount_) SetAmount(SaturateToInt32(std::int64_t{amount_} - count));
}

void Resource::ResetValue() { SetAmount(minimum_); }

void Resource::OnEnable() {
  Initialize(AssetName());
  Load([this](BinaryReader& r) { ReadData(r); });
}

// Setting the amount to itself applies the current bounds: an amount of 50 under a maximum of 30
// becomes 30.
void Resource::OnAuthoringChange() { SetAmount(amount_); }

void Resource::WriteData(BinaryWriter& writer) const { writer.WriteInt32(amount_); }

void Resource::ReadData(BinaryReader& reader) {
  const std::int32_t value = reader.ReadInt32();
  // Stored directly because SetAmount would save again during a load.
  amount_ = value;
  OnValueChanged.Invoke(amount_);
}

// ---- LevelProgression -------------------------------------------------------------------------

void LevelProgression::SetCurrentLevel(std::int32_t v) {
  currentLevel_ = v;
  OnCurrentLevelChanged.Invoke(currentLevel_);
  Save([this](BinaryWriter& w) { WriteData(w); });
}

void LevelProgression::IncreaseLevel() {
  // At the largest 32-bit level the value stays, but the event and the save still run.
  SetCurrentLevel(SaturateToInt32(std::int64_t{currentLevel_} + 1));
}

void LevelProgression::OnEnable() {
  Initialize(AssetName());
  Load([this](BinaryReader& r) { ReadData(r); });
}

void LevelProgression::OnAuthoringChange() {
  if (currentLevel_ <= 0) currentLevel_ = 1;
  SetCurrentLevel(currentLevel_);
}

void LevelProgression::WriteData(BinaryWriter& writer) const { writer.WriteInt32(currentLevel_); }

void LevelProgression::ReadData(BinaryReader& reader) {
  const std::int32_t value = reader.ReadInt32();
  currentLevel_ = value;
  OnCurrentLevelChanged.Invoke(currentLevel_);
}

// ---- PreferenceManager ------------------------------------------------------------------------

std::int32_t PreferenceManager::CurrentLevel() {
  return engine::Settings::GetInt(kCurrentLevelKey, 1);
}

void PreferenceManager::SetCurrentLevel(std::int32_t targetValue) {
  // Changes the settings entry alone; no LevelProgression asset is touched and no event is raised.
  engine::Settings::SetInt(kCurrentLevelKey, targetValue);
}

// ---- LevelIncreaser ---------------------------------------------------------------------------

void LevelIncreaser::OnUpdate() {
  if (lp && engine::Input::GetMouseButtonDown(0)) lp->Increase(5);
}

// ---- registration -----------------------------------------------------------------------------

void RegisterSaveTypes(engine::TypeRegistry& registry) {
  // Plain stores: a data file sets the authored values; the save file and the hooks do the rest.
  registry.RegisterAsset<Resource>("Resource")
      .Property("maximum", &Resource::Maximum, [](Resource& r, std::int32_t v) { r.maximum_ = v; })
      .Property("minimum", &Resource::Minimum, [](Resource& r, std::int32_t v) { r.minimum_ = v; })
      .Property("amount", &Resource::Amount, [](Resource& r, std::int32_t v) { r.amount_ = v; });
  // The setter writes the field directly, since SetCurrentLevel would raise the event and save.
  // The private field is reachable because this function is a friend.
  registry.RegisterAsset<LevelProgression>("LevelProgression")
      .Property("currentLevel", &LevelProgression::CurrentLevel,
                [](LevelProgression& l, std::int32_t v) { l.currentLevel_ = v; });
  registry.RegisterComponent<LevelIncreaser>("LevelIncreaser").Field("lp", &LevelIncreaser::lp);
}

}  // namespace hopfill
