// The boards' colours as people with red-green colour blindness see them: every pair of kinds
// that a level shows together (floor, wall, start, each character's colour, the goal marker) must
// stay apart in normal vision and under simulated protanopia and deuteranopia.
//
// Simulation: Machado, Oliveira and Fernandes (2009), severity 1.0, applied to linear RGB.
// Distance: CIE 1976 colour difference in CIELAB (D65 white).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

namespace {

using nlohmann::json;
using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

constexpr double kMinDeltaE = 20.0;

const Matrix kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix kProtanopia{{{0.152286, 1.052583, -0.204868},
                          {0.114503, 0.786281, 0.099216},
                          {-0.003882, -0.048116, 1.051998}}};
const Matrix kDeuteranopia{{{0.367322, 0.860646, -0.227968},
                            {0.280085, 0.672501, 0.047413},
                            {-0.011820, 0.042940, 0.968881}}};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// sRGB in 0..1 as seen through `vision`, in CIELAB.
Rgb Lab(const Rgb& srgb, const Matrix& vision) {
  Rgb lin{};
  for (int i = 0; i < 3; ++i) lin[i] = Linear(srgb[i]);
  Rgb seen{};
  for (int i = 0; i < 3; ++i) {
    seen[i] = std::clamp(vision[i][0] * lin[0] + vision[i][1] * lin[1] + vision[i][2] * lin[2], 0.0, 1.0);
  }
  const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
  const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
  const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double DeltaE(const Rgb& a, const Rgb& b, const Matrix& vision) {
  const Rgb la = Lab(a, vision), lb = Lab(b, vision);
  return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

Rgb ToRgb(const json& c) { return {c[0].get<double>(), c[1].get<double>(), c[2].get<double>()}; }

const json* Fields(const json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object["components"]) {
    if (c["type"] == type) return &c["fields"];
  }
  return nullptr;
}

TEST(Palette, TheSimulationTellsRedFromGreenOnlyInNormalVision) {
  // Without this the check below could pass on a simulation that changes nothing.
  const Rgb red{0.75, 0.35, 0.1}, green{0.35, 0.55, 0.1};  // an orange and an olive
  EXPECT_GE(DeltaE(red, green, kNormal), kMinDeltaE);
  EXPECT_LT(DeltaE(red, green, kDeuteranopia), kMinDeltaE);
  EXPECT_LT(DeltaE(red, green, kProtanopia), kMinDeltaE);
  // White stays white in every vision.
  EXPECT_NEAR(Lab({1, 1, 1}, kDeuteranopia)[0], 100.0, 0.5);
  EXPECT_NEAR(Lab({1, 1, 1}, kProtanopia)[0], 100.0, 0.5);
}

TEST(Palette, EveryLevelsKindsStayApartForColourBlindPlayers) {
  const json list = json::parse(std::ifstream(testing_world::SourceDir() + "/data/scenes.json"));
  const std::vector<std::pair<const char*, const Matrix*>> visions{
      {"normal vision", &kNormal}, {"protanopia", &kProtanopia}, {"deuteranopia", &kDeuteranopia}};
  int levels = 0;
  for (std::size_t i = 2; i < list["scenes"].size(); ++i) {
    const std::string file = list["scenes"][i];
    SCOPED_TRACE(file);
    const json scene = json::parse(std::ifstream(testing_world::SourceDir() + "/data/" + file));
    // Name -> colour of every kind this level shows.
    std::map<std::string, Rgb> shown;
    const json* palette = nullptr;
    for (const json& o : scene["objects"]) {
      if (const json* g = Fields(o, "MapGeneration")) palette = &(*g)["colors"];
    }
    ASSERT_NE(palette, nullptr);
    ASSERT_GE(palette->size(), 6u);
    shown["floor"] = ToRgb((*palette)[0]);
    shown["wall"] = ToRgb((*palette)[1]);
    shown["start"] = ToRgb((*palette)[2]);
    const std::map<std::string, int> kinds{{"red", 2}, {"blue", 3}, {"green", 4}, {"yellow", 5}};
    for (const json& o : scene["objects"]) {
      if (const json* r = Fields(o, "RecordedPlayer")) {
        const std::string colour = (*r)["color"];
        ASSERT_TRUE(kinds.count(colour)) << colour;
        // A red character shares its kind, and so its colour, with the start tile.
        if (colour != "red") shown[colour] = ToRgb((*palette)[kinds.at(colour)]);
      }
      if (const json* g = Fields(o, "LevelGoal")) {
        ASSERT_TRUE(g->contains("markerColor")) << "the goal marker's colour is part of the palette";
        shown["goal marker"] = ToRgb((*g)["markerColor"]);
      }
    }
    ASSERT_TRUE(shown.count("goal marker"));
    for (const auto& [name, vision] : visions) {
      for (auto a = shown.begin(); a != shown.end(); ++a) {
        for (auto b = std::next(a); b != shown.end(); ++b) {
          EXPECT_GE(DeltaE(a->second, b->second, *vision), kMinDeltaE)
              << a->first << " and " << b->first << " in " << name;
        }
      }
    }
    ++levels;
  }
  EXPECT_GE(levels, 12);
}

}  // namespace
