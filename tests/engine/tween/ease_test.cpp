/*
 * Checks the easing curves against a table of expected values and the text names of curves and
 * loop types against their enum values. Curves are sampled at both ends, at the quarters and
 * outside the 0..1 range; names are converted to text and back.
 */
#include <gtest/gtest.h>

#include "engine/tween/ease.hpp"

namespace {

using engine::Ease;
using engine::EaseValue;

TEST(EaseTest, EachCurveAtTheQuartersOfItsDuration) {
  struct Case {
    Ease ease;
    float quarters[3];  // at t = 1/4, 1/2, 3/4, worked out from the formulas in double precision
  };
  const Case cases[] = {
      {Ease::Linear, {0.25f, 0.5f, 0.75f}},
      {Ease::InQuad, {0.0625f, 0.25f, 0.5625f}},
      {Ease::OutQuad, {0.4375f, 0.75f, 0.9375f}},
      {Ease::InOutQuad, {0.125f, 0.5f, 0.875f}},
      {Ease::InCubic, {0.015625f, 0.125f, 0.421875f}},
      {Ease::OutCubic, {0.578125f, 0.875f, 0.984375f}},
      {Ease::InOutCubic, {0.0625f, 0.5f, 0.9375f}},
      {Ease::InQuart, {0.00390625f, 0.0625f, 0.31640625f}},
      {Ease::OutQuart, {0.68359375f, 0.9375f, 0.99609375f}},
      {Ease::InOutQuart, {0.03125f, 0.5f, 0.96875f}},
      {Ease::InSine, {0.0761204675f, 0.292893219f, 0.617316568f}},
      {Ease::OutSine, {0.382683432f, 0.707106781f, 0.923879533f}},
      {Ease::InOutSine, {0.146446609f, 0.5f, 0.853553391f}},
      {Ease::InExpo, {0.00552427173f, 0.03125f, 0.176776695f}},
      {Ease::OutExpo, {0.823223305f, 0.96875f, 0.994475728f}},
      {Ease::InOutExpo, {0.015625f, 0.5f, 0.984375f}},
      {Ease::InBack, {-0.0641365625f, -0.0876975f, 0.182590312f}},
      {Ease::OutBack, {0.817409688f, 1.0876975f, 1.06413656f}},
      {Ease::InOutBack, {-0.0996818437f, 0.5f, 1.09968184f}},
  };
  // A curve added to the enum without a row here fails the test instead of going unchecked.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(engine::kEaseCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::EaseName(c.ease)));
    // Every curve starts and ends exactly, so a tween's first and last writes are exact.
    EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
    // For the exponential curves the plain formula misses the ends: InExpo as 2^(10(t - 1)) gives
    // about 0.001 at t = 0, so exact ends need their own handling.
    EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    // The tolerance covers float rounding. Only the input fraction is clamped, not the result:
    // OutBack passes 1 at the halfway point (1.0877) and InBack dips below 0.
    EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.quarters[0], 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.quarters[1], 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 0.75f), c.quarters[2], 1e-6f);
    // Fractions outside 0..1 are clamped, never extrapolated.
    EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f);
  }
}

TEST(EaseTest, NamesRoundTripAndUnknownOnesAreRefused) {
  // Relies on the enum values running from 0 to kEaseCount - 1 without gaps. Two curves sharing a
  // name would fail here, as one would come back as the other.
  for (int i = 0; i < engine::kEaseCount; ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(engine::EaseFromName(engine::EaseName(ease)), ease);
  }
  for (const auto type : {engine::LoopType::Restart, engine::LoopType::Yoyo,
                          engine::LoopType::Incremental}) {
    EXPECT_EQ(engine::LoopTypeFromName(engine::LoopTypeName(type)), type);
  }
  // Lookup is case-sensitive, and an unknown name yields nullopt rather than a default curve.
  EXPECT_EQ(engine::EaseFromName("outquad"), std::nullopt);
  EXPECT_EQ(engine::EaseFromName(""), std::nullopt);
  EXPECT_EQ(engine::LoopTypeFromName("PingPong"), std::nullopt);
}

}  // namespace
