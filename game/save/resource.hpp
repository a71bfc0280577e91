#pragma once
// Persisted counters and level progression (data assets; one 4-byte little-endian payload each:
// the amount, or the current level), and the level increaser that raises a counter on a click.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/save/change_event.hpp"
#include "game/save/saveable.hpp"

namespace engine {
class TypeRegistry;
}

namespace hopfill {

/// Saturates a 64-bit sum into the 32-bit range.
[[nodiscard]] std::int32_t SaturateToInt32(std::int64_t v);
/// v below `minimum` gives `minimum`; else v above `maximum` gives `maximum`; else v. (With the
/// bounds crossed: `minimum` below it, `maximum` for every other v.)
[[nodiscard]] std::int32_t ClampTo(std::int32_t v, std::int32_t minimum, std::int32_t maximum);

/// A counter kept in its own save file. Every set of Amount clamps, raises OnValueChanged and
/// then saves; a load raises the event with the loaded value, unclamped.
class Resource : public Saveable {
 public:
  Resource() = default;

  [[nodiscard]] std::int32_t Amount() const { return amount_; }
  /// Clamps into [Minimum, Maximum], stores, raises OnValueChanged, then saves.
  void SetAmount(std::int32_t v);
  [[nodiscard]] std::int32_t Maximum() const { return maximum_; }
  /// Stores the bound only: the amount is not re-clamped, nothing is saved, no event.
  void SetMaximum(std::int32_t v) { maximum_ = v; }
  /// Set in the data file only.
  [[nodiscard]] std::int32_t Minimum() const { return minimum_; }

  /// When below Maximum: adds the step `increaseAmount` clamped into the bounds (saturating).
  void Increase(std::int32_t increaseAmount);
  /// When below Maximum: sets Amount to Maximum.
  void MaximumIncrease();
  /// When above Minimum: subtracts `count` (saturating).
  void Decrease(std::int32_t count);
  /// Sets Amount to Minimum, always (event and save even when nothing changes).
  void ResetValue();

  ChangeEvent<std::int32_t> OnValueChanged;

  void OnEnable() override;
  void OnAuthoringChange() override;

 protected:
  void WriteData(BinaryWriter& writer) const;
  /// Reads the amount before changing anything, so a short payload leaves the asset as it was.
  void ReadData(BinaryReader& reader);

 private:
  friend void RegisterSaveTypes(engine::TypeRegistry& registry);
  std::int32_t maximum_ = 2147483647;
  std::int32_t minimum_ = 0;
  std::int32_t amount_ = 0;
};

/// The current level (1-based) kept in its own save file; no bounds.
class LevelProgression : public Saveable {
 public:
  LevelProgression() = default;

  [[nodiscard]] std::int32_t CurrentLevel() const { return currentLevel_; }
  /// Stores v as it is, raises OnCurrentLevelChanged, then saves.
  void SetCurrentLevel(std::int32_t v);
  /// CurrentLevel + 1 (saturating).
  void IncreaseLevel();

  ChangeEvent<std::int32_t> OnCurrentLevelChanged;

  void OnEnable() override;
  /// A level below 1 from the data file becomes 1; either way the level is set and saved.
  void OnAuthoringChange() override;

 protected:
  void WriteData(BinaryWriter& writer) const;
  void ReadData(BinaryReader& reader);

 private:
  friend void RegisterSaveTypes(engine::TypeRegistry& registry);
  std::int32_t currentLevel_ = 1;
};

/// The current level in the stored settings, under "CurrentLevel".
class PreferenceManager {
 public:
  static constexpr const char* kCurrentLevelKey = "CurrentLevel";
  /// The stored level, 1 when none is stored.
  [[nodiscard]] static std::int32_t CurrentLevel();
  /// Stores the level; the settings reach the disk when they are next saved.
  static void SetCurrentLevel(std::int32_t targetValue);
};

/// Raises its counter by 5 on every press of the primary pointer button.
class LevelIncreaser : public engine::Component {
 public:
  engine::Ref<Resource> lp;  // = none; the counter to raise

  void OnUpdate() override;
};

/// Registers Resource, LevelProgression and LevelIncreaser with their fields.
void RegisterSaveTypes(engine::TypeRegistry& registry);

}  // namespace hopfill
