#include "engine/sdk/social_sdk.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/test_world.hpp"

namespace {

using engine::sdk::OfflineSdk;

TEST(OfflineSdk, StartsInTheNextFrameAndCallsEachCompletionOnce) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    testing_world::TestWorld w;
    OfflineSdk& sdk = engine::sdk::UseOfflineSdk(w.Engine(), {.failStart = fail});
    EXPECT_EQ(&engine::sdk::Of(w.Engine()), &sdk);
    w.Step();
    int done = 0;
    bool initialisedInCallback = false;
    sdk.Init(
        [&] {
          ++done;
          initialisedInCallback = sdk.IsInitialized();
        },
        nullptr);
    EXPECT_EQ(done, 0) << "not at once";
    w.Step();
    EXPECT_EQ(done, 1);
    // The completion is called after a failed start too, so callers must ask IsInitialized() to
    // tell the outcomes apart.
    EXPECT_EQ(initialisedInCallback, !fail);
    EXPECT_EQ(sdk.IsInitialized(), !fail);
    w.Step(3);
    EXPECT_EQ(done, 1);
  }
}

TEST(OfflineSdk, TheCoverKeyCoversAndUncoversTheGameOnceStarted) {
  testing_world::TestWorld w;
  OfflineSdk& sdk = engine::sdk::UseOfflineSdk(w.Engine(), {});
  std::vector<bool> shown;
  sdk.Init(nullptr, [&](bool isGameShown) { shown.push_back(isGameShown); });
  w.TapKey(engine::Key::F9);  // in the frame it starts: the key counts after the start
  w.Step();
  w.TapKey(engine::Key::F9);
  w.Step();
  w.Step();
  // The first key press covers the game and reports false, the second uncovers it and reports
  // true.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_FALSE(sdk.Covered());
  sdk.SetCovered(true);
  sdk.SetCovered(true);  // already covered: nothing
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

TEST(OfflineSdk, AFailedStartHasNoScreensAndActivationsAreLogged) {
  testing_world::TestWorld w;
  OfflineSdk& sdk = engine::sdk::UseOfflineSdk(w.Engine(), {.failStart = true});
  int hides = 0;
  sdk.Init(nullptr, [&](bool) { ++hides; });
  w.Step();
  w.TapKey(engine::Key::F9);
  w.Step();
  EXPECT_EQ(hides, 0);
  sdk.ActivateApp();
  sdk.ActivateApp();
  // Activations count even though the start failed.
  EXPECT_EQ(sdk.Activations(), 2);
  EXPECT_EQ(w.CountLog("Social SDK: app activated"), 2);
}

}  // namespace
