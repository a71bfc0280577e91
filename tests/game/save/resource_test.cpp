/*
 * Tests the saved counters and level progress: how changes are clamped, announced and stored, and
 * what a later object of the same name reads back. An object's name chooses its save file, and
 * OnEnable loads that file if there is one, so the tests set the name first and then enable. A
 * change raises its event first and writes the file afterwards. Most checks confirm a save by
 * enabling a second object under the same name. The rest covers the shipped data assets, the event
 * type, the stored preference and the mouse-driven increaser.
 */
#include "game/save/resource.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/engine_types.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/io/settings.hpp"
#include "engine/data/type_registry.hpp"
#include "game/game_types.hpp"
#include "game/progress/level_results.hpp"
#include "game/save/encryption.hpp"
#include "tests/game/save/save_fixture.hpp"

namespace {

using hopfill::LevelProgression;
using hopfill::Resource;
using save_test::SaveFixture;
namespace fs = std::filesystem;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(Clamp, FollowsTheOrderOfItsTwoTests) {
  struct Case {
    std::int32_t v, lo, hi, expected;
  };
  // The minimum is tested first. With bounds 10 and 5, the value 7 is both below 10 and above 5,
  // and it gives 10; 12 passes the first test and then gives 5.
  const Case cases[] = {
      {5, 0, 10, 5},   {-1, 0, 10, 0},  {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
      // Crossed bounds: below the minimum gives the minimum, everything else the maximum.
      {1, 10, 5, 10},  {7, 10, 5, 10},  {12, 10, 5, 5},  {20, 10, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hopfill::ClampTo(c.v, c.lo, c.hi), c.expected) << c.v << " in [" << c.lo << ", " << c.hi << "]";
  }
  // The sums are made in 64 bits, since in 32 bits they would overflow before the function could
  // saturate them.
  EXPECT_EQ(hopfill::SaturateToInt32(std::int64_t{kMax} + 5), kMax);
  EXPECT_EQ(hopfill::SaturateToInt32(std::int64_t{kMin} - 5), kMin);
  EXPECT_EQ(hopfill::SaturateToInt32(-7), -7);
}

/// Counts events and notes the save file's state when each one arrives.
struct Listener {
  std::vector<std::int32_t> values;
  std::vector<bool> fileExistedAtEvent;
  std::string file;
  // The file is looked up inside the callback, because by the time the operation returns the save
  // has been written and the order could no longer be seen.
  void OnChanged(std::int32_t v) {
    values.push_back(v);
    fileExistedAtEvent.push_back(fs::exists(file));
  }
};

/// Makes a counter with bounds and a starting amount, set as a data file would.
std::unique_ptr<Resource> MakeCounter(const std::string& name, std::int32_t minimum,
                                      std::int32_t maximum, std::int32_t amount) {
  engine::TypeRegistry registry;
  hopfill::RegisterSaveTypes(registry);
  auto r = std::make_unique<Resource>();
  r->SetName(name);
  engine::ReadContext ctx(registry, nullptr, engine::ReadContext::Pass::Apply);
  // The fields are written directly, without clamping, event or save. The caller still has to call
  // OnEnable before changes are stored.
  registry.ReadFields(*registry.Find<Resource>(), r.get(),
                      {{"minimum", minimum}, {"maximum", maximum}, {"amount", amount}}, ctx);
  return r;
}

std::int32_t StoredAmount(const std::string& name) {
  Resource probe;
  probe.SetName(name);
  probe.SetAmount(kMin);  // uninitialised: nothing saved
  // Loading does not clamp, so the probe's own default bounds cannot alter the stored amount.
  probe.OnEnable();
  return probe.Amount();
}

TEST_F(SaveFixture, CounterOperationsClampRaiseTheEventAndSave) {
  enum class Op { Increase, Decrease, MaximumIncrease, Reset, Set };
  struct Case {
    const char* what;
    std::int32_t minimum, maximum, amount;
    Op op;
    std::int32_t arg;
    std::int32_t expected;
    bool changes;  // an event and a save happen
  };
  // Increase raises a step below the minimum up to the minimum: with minimum 10, a step of 2 takes
  // 10 to 20; with minimum 0, a step of -3 adds 0, and 40 stays 40 but is still announced and
  // saved. Increase at the maximum and Decrease at the minimum return without event or save, while
  // Reset at the minimum does both.
  const Case cases[] = {
      {"increase up to the maximum", 0, 100, 98, Op::Increase, 5, 100, true},
      {"increase at the maximum does nothing", 0, 100, 100, Op::Increase, 5, 100, false},
      {"a negative step becomes the minimum", 0, 100, 40, Op::Increase, -3, 40, true},
      {"a small step becomes the minimum", 10, 100, 10, Op::Increase, 2, 20, true},
      {"a sum past the 32-bit range saturates", -5, kMax, kMax - 1, Op::Increase, kMax, kMax, true},
      {"decrease down to the minimum", 0, 100, 3, Op::Decrease, 5, 0, true},
      {"decrease at the minimum does nothing", 0, 100, 0, Op::Decrease, 5, 0, false},
      {"a difference past the 32-bit range saturates", kMin, 0, kMin + 1, Op::Decrease, 10, kMin, true},
      {"maximum increase", 0, 100, 3, Op::MaximumIncrease, 0, 100, true},
      {"maximum increase at the maximum does nothing", 0, 100, 100, Op::MaximumIncrease, 0, 100, false},
      {"reset at the minimum still saves", 0, 100, 0, Op::Reset, 0, 0, true},
      {"reset", 5, 100, 50, Op::Reset, 0, 5, true},
      {"set above the maximum", 0, 100, 0, Op::Set, 1000, 100, true},
      {"set below the minimum", 0, 100, 50, Op::Set, -1000, 0, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own name and so its own file; otherwise OnEnable would load the amount
    // saved by the case before.
    const std::string name = "Counter" + std::to_string(n++);
    auto r = MakeCounter(name, c.minimum, c.maximum, c.amount);
    r->OnEnable();
    Listener l;
    l.file = SavePath(name);
    r->OnValueChanged.Subscribe(&l, &Listener::OnChanged);
    switch (c.op) {
      case Op::Increase: r->Increase(c.arg); break;
      case Op::Decrease: r->Decrease(c.arg); break;
      case Op::MaximumIncrease: r->MaximumIncrease(); break;
      case Op::Reset: r->ResetValue(); break;
      case Op::Set: r->SetAmount(c.arg); break;
    }
    EXPECT_EQ(r->Amount(), c.expected);
    if (c.changes) {
      EXPECT_EQ(l.values, std::vector<std::int32_t>{c.expected});
      EXPECT_EQ(l.fileExistedAtEvent, std::vector<bool>{false}) << "the event comes before the save";
      ASSERT_TRUE(fs::exists(l.file));
      EXPECT_EQ(StoredAmount(name), c.expected);
    } else {
      EXPECT_TRUE(l.values.empty());
      EXPECT_FALSE(fs::exists(l.file)) << "nothing may be saved";
    }
  }
}

TEST_F(SaveFixture, BoundsChangeOnlyWithTheNextSetAndLoadsAreNotClamped) {
  auto r = MakeCounter("Coins", 0, 100, 80);
  r->OnEnable();
  r->SetMaximum(50);
  EXPECT_EQ(r->Amount(), 80);
  EXPECT_TRUE(Files().empty()) << "SetMaximum saves nothing";
  // Setting the same amount again is what applies the new bound: 80 is clamped to 50 here, not in
  // SetMaximum.
  r->SetAmount(r->Amount());
  EXPECT_EQ(r->Amount(), 50);

  r->SetMaximum(1000);
  r->SetAmount(700);
  auto tight = MakeCounter("Coins", 0, 10, 0);
  Listener l;
  // Subscribed before OnEnable, because the load itself raises the event being checked.
  tight->OnValueChanged.Subscribe(&l, &Listener::OnChanged);
  tight->OnEnable();
  // 700 is far above this counter's maximum of 10, yet it is kept as loaded.
  EXPECT_EQ(tight->Amount(), 700);
  EXPECT_EQ(l.values, std::vector<std::int32_t>{700});
  // Two counters were enabled, but only the second found a file to load.
  EXPECT_EQ(world_.CountLog("Loading..."), 1);
}

TEST_F(SaveFixture, AuthoringChangeOfACounterClampsAndSaves) {
  auto r = MakeCounter("Coins", 0, 10, 0);
  r->OnEnable();
  engine::TypeRegistry registry;
  hopfill::RegisterSaveTypes(registry);
  engine::ReadContext ctx(registry, nullptr, engine::ReadContext::Pass::Apply);
  // Only the amount is given, so the bounds of 0 and 10 stay. The 25 sits unclamped in the field
  // until OnAuthoringChange brings it to 10 and saves it.
  registry.ReadFields(*registry.Find<Resource>(), r.get(), {{"amount", 25}}, ctx);
  r->OnAuthoringChange();
  EXPECT_EQ(r->Amount(), 10);
  EXPECT_EQ(StoredAmount("Coins"), 10);
}

TEST_F(SaveFixture, ABadSaveLeavesTheCounterAsItWas) {
  auto r = MakeCounter("Coins", 0, 100, 33);
  r->OnEnable();
  // 112 bytes is a size a real container can have (32 + 80), so the contents have to be refused,
  // not just the length.
  save_test::WriteAll(SavePath("Coins"), save_test::Pattern(112));
  Listener l;
  r->OnValueChanged.Subscribe(&l, &Listener::OnChanged);
  r->OnEnable();
  EXPECT_EQ(r->Amount(), 33);
  EXPECT_TRUE(l.values.empty());
  EXPECT_FALSE(fs::exists(SavePath("Coins")));
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(SaveFixture, SaveLoadCorruptLoadCycle) {
  {
    auto r = MakeCounter("Coins", 0, 100, 0);
    r->OnEnable();
    r->Increase(5);
    r->Increase(5);
  }
  auto again = MakeCounter("Coins", 0, 100, 0);
  again->OnEnable();
  EXPECT_EQ(again->Amount(), 10);
  auto bytes = save_test::ReadAll(SavePath("Coins"));
  // Byte 40 lies in the first cipher block, at offsets 32 to 47, which carries the length and the
  // tag.
  bytes[40] ^= 0xFF;
  save_test::WriteAll(SavePath("Coins"), bytes);
  auto third = MakeCounter("Coins", 0, 100, 0);
  third->OnEnable();
  EXPECT_EQ(third->Amount(), 0);
  EXPECT_FALSE(fs::exists(SavePath("Coins")));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "An error occured while decrypting the saved file for: Coins. File is deleted.\n"
            "Error: File destroyed");
  // Deleting the damaged file must not stop later saves: this one creates the file anew, and the
  // fourth counter reads 1 from it.
  third->Increase(1);
  auto fourth = MakeCounter("Coins", 0, 100, 0);
  fourth->OnEnable();
  EXPECT_EQ(fourth->Amount(), 1);
}

TEST_F(SaveFixture, LevelProgressionKeepsAnyLevelButAuthoringMakesItAtLeastOne) {
  LevelProgression lp;
  lp.SetName("Progress");
  lp.OnEnable();
  EXPECT_EQ(lp.CurrentLevel(), 1);
  Listener l;
  l.file = SavePath("Progress");
  lp.OnCurrentLevelChanged.Subscribe(&l, &Listener::OnChanged);
  // The setter takes -4 as it is, and the increase then gives -3. The first event finds no file,
  // and the second finds the one written for -4.
  lp.SetCurrentLevel(-4);
  lp.IncreaseLevel();
  EXPECT_EQ(l.values, (std::vector<std::int32_t>{-4, -3}));
  EXPECT_EQ(l.fileExistedAtEvent, (std::vector<bool>{false, true}));

  struct Case {
    std::int32_t authored, expected;
  };
  // Only the authoring path lifts a level to at least 1. A second object reads each result back,
  // which shows that OnAuthoringChange also saves.
  for (const Case c : {Case{0, 1}, Case{-2, 1}, Case{7, 7}}) {
    engine::TypeRegistry registry;
    hopfill::RegisterSaveTypes(registry);
    engine::ReadContext ctx(registry, nullptr, engine::ReadContext::Pass::Apply);
    registry.ReadFields(*registry.Find<LevelProgression>(), &lp, {{"currentLevel", c.authored}}, ctx);
    lp.OnAuthoringChange();
    EXPECT_EQ(lp.CurrentLevel(), c.expected);
    LevelProgression loaded;
    loaded.SetName("Progress");
    loaded.OnEnable();
    EXPECT_EQ(loaded.CurrentLevel(), c.expected);
  }
  lp.SetCurrentLevel(kMax);
  // At the largest 32-bit value the increase must stay put, not wrap to a negative level.
  lp.IncreaseLevel();
  EXPECT_EQ(lp.CurrentLevel(), kMax);
}

TEST_F(SaveFixture, ShippedAssetsLoadFromTheDataFolderAndFindTheirSaves) {
  engine::TypeRegistry registry;
  engine::RegisterEngineTypes(registry);
  hopfill::RegisterSaveTypes(registry);
  engine::DataLoader loader(world_.Engine(), registry, save_test::SourceDir() + "/data");
  (void)loader.LoadAsset("save/assets/LevelCounter.json");
  (void)loader.LoadAsset("save/assets/LevelProgression.json");
  auto* counter = dynamic_cast<Resource*>(world_.Engine().FindAsset("save/assets/LevelCounter.json"));
  auto* progress =
      dynamic_cast<LevelProgression*>(world_.Engine().FindAsset("save/assets/LevelProgression.json"));
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(counter->Name(), "LevelCounter");
  EXPECT_EQ(counter->FilePath(), SavePath("LevelCounter"));
  EXPECT_EQ(progress->FilePath(), SavePath("LevelProgression"));
  EXPECT_EQ(progress->CurrentLevel(), 1);
  counter->Increase(5);
  // Compared with the live amount, not a fixed number, so the authored start value and bounds may
  // change without breaking the test.
  EXPECT_EQ(StoredAmount("LevelCounter"), counter->Amount());
  engine::WriteContext wctx(registry);
  EXPECT_EQ(registry.WriteAsset(*counter, wctx)["amount"], counter->Amount());
}

TEST_F(SaveFixture, TheFuzzCorpusHoldsTheRealPayloadOfEverySaveAsset) {
  // The asset index names every data asset the game loads at start.
  std::ifstream index(save_test::SourceDir() + "/data/assets.json");
  const auto files = nlohmann::json::parse(index)["assets"];
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);  // every asset type the game loads
  engine::DataLoader loader(world_.Engine(), registry, save_test::SourceDir() + "/data");
  const std::string corpus = save_test::SourceDir() + "/fuzz/corpus/fuzz_save_payload/";
  int saveAssets = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.get<std::string>());
    auto* asset = dynamic_cast<hopfill::Saveable*>(&loader.LoadAsset(file.get<std::string>()));
    if (!asset) continue;
    ++saveAssets;
    // What the store saves for the authored value is what the fuzzer starts from.
    if (auto* r = dynamic_cast<Resource*>(asset)) r->SetAmount(r->Amount());
    if (auto* l = dynamic_cast<LevelProgression*>(asset)) l->SetCurrentLevel(l->CurrentLevel());
    // Like the setters above, Clear is called for the save it causes, since the file is decrypted
    // just below.
    if (auto* r = dynamic_cast<hopfill::LevelResults*>(asset)) r->Clear();  // none won yet
    const std::string plain = dir_ + "/payload";
    // DecryptFile throws when the file is missing, so a new kind of save asset needs its own step
    // above that makes it write one, unless loading already does.
    hopfill::Encryption::DecryptFile(asset->FilePath(), plain, save_test::kPass);
    EXPECT_EQ(save_test::ReadAll(corpus + asset->AssetName() + "_authored"), save_test::ReadAll(plain))
        << "seed fuzz_save_payload with this asset's payload";
    fs::remove(plain);
  }
  // Without this, an index that yielded no save assets would pass with nothing compared.
  EXPECT_GE(saveAssets, 2);
}

TEST(ChangeEvent, SubscribersRunInOrderAndUnsubscribeByObjectAndMethod) {
  struct Rec {
    std::vector<std::string>* log;
    std::string name;
    void A(int v) { log->push_back(name + "A" + std::to_string(v)); }
    void B(int v) { log->push_back(name + "B" + std::to_string(v)); }
  };
  std::vector<std::string> log;
  Rec x{&log, "x"}, y{&log, "y"};
  hopfill::ChangeEvent<int> e;
  e.Invoke(0);  // no subscriber: nothing
  e.Subscribe(&x, &Rec::A);
  e.Subscribe(&y, &Rec::A);
  e.Subscribe(&x, &Rec::B);
  e.Invoke(1);
  e.Unsubscribe(&x, &Rec::A);
  // y is subscribed with A, and B is subscribed by x, so removal must match object and method
  // together. A match on either one alone would drop yA2 or xB2 from the log.
  e.Unsubscribe(&y, &Rec::B);  // never subscribed: nothing
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"xA1", "yA1", "xB1", "yA2", "xB2"}));
}

TEST(PreferenceManager, CurrentLevelIsOneUntilOneIsStored) {
  const std::string dir = testing_world::MakeTempDir("hopfill-prefs");
  // The folder is switched before Reload and DeleteAll, so that they act on the temporary settings
  // and not on the user's own.
  engine::Paths::SetConfigDir(dir);
  engine::Settings::Reload();
  engine::Settings::DeleteAll();
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 1);
  hopfill::PreferenceManager::SetCurrentLevel(-3);
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), -3);
  EXPECT_EQ(engine::Settings::GetInt("CurrentLevel"), -3);
  hopfill::PreferenceManager::SetCurrentLevel(12);
  EXPECT_EQ(hopfill::PreferenceManager::CurrentLevel(), 12);
  engine::Settings::DeleteAll();
  // The settings are shared by the whole process, so the override is dropped and they are reloaded
  // before the folder goes, leaving later tests the usual ones.
  engine::Paths::ResetOverrides();
  engine::Settings::Reload();
  fs::remove_all(dir);
}

TEST_F(SaveFixture, LevelIncreaserRaisesByFiveOnEveryPressUntilTheMaximum) {
  auto* counter = dynamic_cast<Resource*>(
      &world_.Engine().AddAsset("Clicks", MakeCounter("Clicks", 0, 12, 0)));
  auto& object = world_.Engine().CreateObject("Increaser");
  object.AddComponent<hopfill::LevelIncreaser>().lp = counter;
  bool press = false;
  // The callback holds press by reference, so the loop below sets it before each Step to choose
  // that frame's input.
  world_.Engine().AddFrameCallback(engine::FramePhase::Input, [&] {
    if (press) {
      world_.Engine().Input().PressMouse(0);
    } else {
      world_.Engine().Input().ReleaseMouse(0);
    }
  });
  // Only the change from up to down counts: the button held in the second frame adds nothing. The
  // third press would reach 15 and is clamped to 12, and the last one finds the counter at its
  // maximum.
  const std::pair<bool, std::int32_t> frames[] = {
      {true, 5}, {true, 5}, {false, 5}, {true, 10}, {false, 10}, {true, 12}, {false, 12}, {true, 12}};
  for (const auto& [down, expected] : frames) {
    press = down;
    world_.Step();
    EXPECT_EQ(counter->Amount(), expected);
  }
  // Four presses but three saves, for 5, 10 and 12, because an increase at the maximum does not
  // save.
  EXPECT_EQ(world_.CountLog("Saving.."), 3);
}

}  // namespace
