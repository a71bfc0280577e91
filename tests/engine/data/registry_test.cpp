/*
 * Checks that a type registry can write a component's fields to JSON and read them back, and that
 * unsuitable JSON is refused with an exact message. The fixture registers a component with members
 * of many kinds, and its helper turns a read into the error text, so most checks on bad input
 * compare strings instead of catching exceptions. Other tests build their own registry to cover
 * inherited members, the engine's types and materials shared between renderers. Each read gets a
 * fresh context in the Apply pass.
 */
#include "engine/data/type_registry.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_types.hpp"
#include "engine/core/renderer.hpp"
#include "tests/engine/data/sample_types.hpp"

namespace {

using io_test::Hue;
using io_test::Stage;

// The member defaults matter: the round-trip test assigns values that differ from them, so a field
// the reader skipped shows up as a mismatch. `hidden_` is private and can be reached only through
// its accessor pair, which is how it gets registered.
class Sample : public engine::Component {
 public:
  bool flag = false;
  std::int32_t width = 0;
  std::int64_t big = 0;
  float speed = 1;
  double precise = 0;
  std::string label;
  Hue hue = Hue::white;
  engine::Vec2 v2{0.0f};
  engine::Vec3 v3{0.0f};
  engine::Vec4 v4{0.0f};
  engine::Quat rot = engine::QuatIdentity();
  engine::Color color;
  std::vector<bool> bits;
  std::vector<Stage> stages;
  std::vector<std::vector<std::int32_t>> grid;
  [[nodiscard]] int Hidden() const { return hidden_; }
  void SetHidden(int v) { hidden_ = v; }

 private:
  int hidden_ = 0;
};

// The strings given here are the JSON keys, and they also appear in the error texts the tests
// compare. The order of the enum names counts too: a bad name is answered with "one of white,
// black, red". "hidden" is read and written through its accessors, while "cells" is computed from
// the number of grid rows and has no way to be set.
void Register(engine::TypeRegistry& r) {
  r.RegisterEnum<Hue>("Hue", {{"white", Hue::white}, {"black", Hue::black}, {"red", Hue::red}});
  r.RegisterRecord<Stage>("Stage").Field("steps", &Stage::steps).Field("hue", &Stage::hue);
  r.RegisterComponent<Sample>("Sample")
      .Field("flag", &Sample::flag)
      .Field("width", &Sample::width)
      .Field("big", &Sample::big)
      .Field("speed", &Sample::speed)
      .Field("precise", &Sample::precise)
      .Field("label", &Sample::label)
      .Field("hue", &Sample::hue)
      .Field("v2", &Sample::v2)
      .Field("v3", &Sample::v3)
      .Field("v4", &Sample::v4)
      .Field("rot", &Sample::rot)
      .Field("color", &Sample::color)
      .Field("bits", &Sample::bits)
      .Field("stages", &Sample::stages)
      .Field("grid", &Sample::grid)
      .Property("hidden", &Sample::Hidden, &Sample::SetHidden)
      .ReadOnly("cells", [](const Sample& s) { return static_cast<std::int32_t>(s.grid.size()); });
}

struct RegistryTest : ::testing::Test {
  // Members are constructed before the constructor body runs, so `registry` is ready here although
  // it is declared below.
  RegistryTest() { Register(registry); }
  engine::TypeRegistry registry;
  // Find returns a pointer that is dereferenced unchecked; this holds because the constructor has
  // already registered "Sample".
  const engine::TypeInfo& SampleType() { return *registry.Find("Sample"); }

  // Reads `fields` into a fresh Sample; returns the error text ("" when it read).
  std::string Read(const engine::Json& fields, Sample& into) {
    engine::ReadContext ctx(registry, nullptr, engine::ReadContext::Pass::Apply);
    try {
      registry.ReadFields(SampleType(), &into, fields, ctx);
    } catch (const engine::DataError& e) {
      // The text is copied into the returned string while the exception is still alive.
      return e.what();
    }
    return "";
  }
};

TEST_F(RegistryTest, EveryFieldTypeRoundTripsThroughWriteAndRead) {
  Sample a;
  a.flag = true;
  // The smallest 32-bit value, written as a subtraction because 2147483648 does not fit an int
  // literal.
  a.width = -2147483647 - 1;
  // 2^40 needs more than 32 bits; cut to 32 bits it would become 0.
  a.big = 1LL << 40;
  a.speed = 0.1f;
  a.precise = 1.0 / 3.0;
  // The quote and the newline must be escaped in JSON, and the last two bytes form one UTF-8
  // character.
  a.label = "k\"\n\xc3\xa9";
  a.hue = Hue::red;
  a.v2 = {1.5f, -2};
  a.v3 = {1, 2, 3};
  a.v4 = {4, 3, 2, 1};
  a.rot = engine::QuatFromEuler({10, 20, 30});
  a.color = {0.25f, 0.5f, 0.75f, 0.125f};
  a.bits = {true, false, true};
  // The second stage has an empty list, so the empty case nested in a record is covered too.
  a.stages = {{{1, 2, 3}, Hue::black}, {{}, Hue::red}};
  a.grid = {{1, 2}, {3, 4}, {5, 6}};
  a.SetHidden(77);

  engine::WriteContext wctx(registry);
  const engine::Json written = registry.WriteFields(SampleType(), &a, wctx);
  EXPECT_EQ(written["hue"], "red");
  EXPECT_EQ(written["grid"], engine::Json::parse("[[1,2],[3,4],[5,6]]"));
  EXPECT_EQ(written["cells"], 3);
  // Widened to double, 0.1f would print as 0.10000000149011612, so this fails if the writer simply
  // converts the float.
  EXPECT_EQ(written["speed"].dump(), "0.1") << "floats are written with the digits a float has";

  // The read-only field is dumped but not accepted back.
  engine::Json readable = written;
  // Leaving "cells" in would make the read below fail, since a read-only field is refused.
  readable.erase("cells");
  Sample b;
  // Dumping and parsing again sends the values through actual JSON text, not just the in-memory
  // tree.
  ASSERT_EQ(Read(engine::Json::parse(readable.dump()), b), "");
  EXPECT_EQ(b.flag, a.flag);
  EXPECT_EQ(b.width, a.width);
  EXPECT_EQ(b.big, a.big);
  EXPECT_EQ(b.speed, a.speed);
  EXPECT_EQ(b.precise, a.precise);
  EXPECT_EQ(b.label, a.label);
  EXPECT_EQ(b.hue, a.hue);
  EXPECT_EQ(b.v2, a.v2);
  EXPECT_EQ(b.v3, a.v3);
  EXPECT_EQ(b.v4, a.v4);
  // A quaternion and its negation are the same rotation, so the absolute dot product is compared
  // with 1 instead of the components.
  EXPECT_NEAR(std::fabs(glm::dot(b.rot, a.rot)), 1.0f, 1e-5f);
  EXPECT_EQ(b.color, a.color);
  EXPECT_EQ(b.bits, a.bits);
  ASSERT_EQ(b.stages.size(), 2u);
  EXPECT_EQ(b.stages[0].steps, a.stages[0].steps);
  EXPECT_EQ(b.stages[0].hue, Hue::black);
  EXPECT_EQ(b.stages[1].hue, Hue::red);
  EXPECT_EQ(b.grid, a.grid);
  EXPECT_EQ(b.Hidden(), 77);
  // And the second write is the first (rotations go through Euler angles, so only nearly).
  engine::Json again = registry.WriteFields(SampleType(), &b, wctx);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(again["rot"][i].get<float>(), written["rot"][i].get<float>(), 1e-4f);
  again.erase("rot");
  // `readable` starts over from `written` because `again` contains "cells" as well. With "rot"
  // removed from both, everything else must match exactly.
  readable = written;
  readable.erase("rot");
  EXPECT_EQ(again, readable);
}

TEST_F(RegistryTest, FieldsLeftOutKeepTheirValues) {
  Sample s;
  s.width = 5;
  s.label = "kept";
  ASSERT_EQ(Read(engine::Json::parse(R"({"speed": 2})"), s), "");
  // Width and label were moved off their defaults first, so a reader that reset absent fields
  // would be caught.
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.label, "kept");
  EXPECT_EQ(s.speed, 2.0f);
}

TEST_F(RegistryTest, EnumsReadByNameOrNumber) {
  Sample s;
  ASSERT_EQ(Read(engine::Json::parse(R"({"hue": 1})"), s), "");
  // The number is the enumerator's underlying value, and 1 is black.
  EXPECT_EQ(s.hue, Hue::black);
  ASSERT_EQ(Read(engine::Json::parse(R"({"hue": "red"})"), s), "");
  EXPECT_EQ(s.hue, Hue::red);
}

// One refused input: the JSON to read and the complete error text it must give.
struct BadValue {
  const char* fields;
  const char* message;
};

TEST_F(RegistryTest, WrongValuesAreRefusedWithTheirPointerAndWhatWasExpected) {
  // The parenthesised part is the JSON pointer to the offending value, with list indexes counted
  // from 0: in [[1], [2, "a"]] the bad entry is /grid/1/1. The last case is not an object at all,
  // so its message has no pointer.
  const BadValue cases[] = {
      {R"({"width": 1e20})", "(/width): 1e+20 is not a 32-bit integer"},
      {R"({"width": 2147483648})", "(/width): 2147483648 is not a 32-bit integer"},
      {R"({"width": -2147483649})", "(/width): -2147483649 is not a 32-bit integer"},
      {R"({"width": 2.5})", "(/width): 2.5 is not a 32-bit integer"},
      {R"({"width": "3"})", "(/width): \"3\" is not a number; expected a 32-bit integer"},
      {R"({"big": 18446744073709551615})", "(/big): 18446744073709551615 is not a 64-bit integer"},
      {R"({"flag": 1})", "(/flag): 1 is not true or false"},
      {R"({"speed": 1e300})", "(/speed): 1e+300 does not fit a 32-bit float"},
      {R"({"label": 4})", "(/label): 4 is not a string"},
      {R"({"hue": "blue"})", "(/hue): \"blue\" is not a Hue (one of white, black, red)"},
      {R"({"hue": true})", "(/hue): true is not a Hue name or number"},
      {R"({"v3": [1, 2]})", "(/v3): expected [x, y, z], found an array"},
      {R"({"v3": [1, 2, "x"]})", "(/v3/2): \"x\" is not a number"},
      {R"({"color": [1, 1]})", "(/color): expected [r, g, b] or [r, g, b, a], found an array"},
      {R"({"bits": [true, 0]})", "(/bits/1): 0 is not true or false"},
      {R"({"stages": [{"steps": [1]}, {"nope": 1}]})", "(/stages/1/nope): Stage has no field \"nope\""},
      {R"({"stages": {}})", "(/stages): expected an array, found an object"},
      {R"({"grid": [[1], [2, "a"]]})", "(/grid/1/1): \"a\" is not a number; expected a 32-bit integer"},
      {R"({"unknown": 1})", "(/unknown): Sample has no field \"unknown\""},
      {R"({"cells": 1})", "(/cells): Sample.cells is read-only"},
      {R"([1])", "expected an object of Sample fields, found an array"},
  };
  for (const BadValue& c : cases) {
    Sample s;
    // An accepted value yields an empty string, which matches none of the messages and so fails
    // too.
    EXPECT_EQ(Read(engine::Json::parse(c.fields), s), c.message) << c.fields;
  }
}

TEST_F(RegistryTest, AFailedReadOfAFieldLeavesThatFieldAsItWas) {
  Sample s;
  s.stages = {{{9}, Hue::red}};
  s.grid = {{1}};
  // The first stage is valid and the second is not. The old list must survive whole, so a reader
  // may not clear or fill the member before every element has been read.
  EXPECT_NE(Read(engine::Json::parse(R"({"stages": [{"steps": [1]}, 5]})"), s), "");
  EXPECT_NE(Read(engine::Json::parse(R"({"grid": [[2], [true]]})"), s), "");
  ASSERT_EQ(s.stages.size(), 1u);
  EXPECT_EQ(s.stages[0].steps, std::vector<std::int32_t>{9});
  EXPECT_EQ(s.grid, (std::vector<std::vector<std::int32_t>>{{1}}));
}

struct BaseCounter : engine::Component {
  std::int32_t shared = 0;
};
struct DerivedCounter : BaseCounter {
  std::int32_t own = 0;
};

TEST(TypeRegistry, AFieldMayBeAMemberOfABaseClass) {
  engine::TypeRegistry r;
  // `&DerivedCounter::shared` has the type of a pointer to a member of BaseCounter, so Field has
  // to accept a class other than the one being registered.
  r.RegisterComponent<DerivedCounter>("DerivedCounter")
      .Field("shared", &DerivedCounter::shared)
      .Field("own", &DerivedCounter::own);
  DerivedCounter c;
  engine::ReadContext ctx(r, nullptr, engine::ReadContext::Pass::Apply);
  r.ReadFields(*r.Find<DerivedCounter>(), &c, engine::Json::parse(R"({"shared": 3, "own": 4})"), ctx);
  EXPECT_EQ(c.shared, 3);
  EXPECT_EQ(c.own, 4);
}

TEST_F(RegistryTest, EngineTypesRegisterAndRoundTrip) {
  engine::TypeRegistry r;
  engine::RegisterEngineTypes(r);
  for (const char* name : {"Renderer", "Camera", "RectTransform"}) {
    ASSERT_NE(r.Find(name), nullptr) << name;
  }
  engine::Renderer renderer;
  engine::ReadContext ctx(r, nullptr, engine::ReadContext::Pass::Apply);
  r.ReadFields(*r.Find("Renderer"), &renderer,
               engine::Json::parse(R"({"mesh": "tile", "color": [1, 0, 0]})"), ctx);
  EXPECT_EQ(renderer.Mesh(), "tile");
  // Three numbers are enough for a color: alpha becomes 1, and the write below gives all four.
  EXPECT_EQ(renderer.MaterialAt(0)->color, engine::Color::Red());
  engine::WriteContext w(r);
  EXPECT_EQ(r.WriteFields(*r.Find("Renderer"), &renderer, w)["color"],
            engine::Json::parse("[1.0, 0.0, 0.0, 1.0]"));
}

// A board's tiles come from one template: renderers given equal values by data share one material
// (and an unequal one or a recoloured one never leaks into the others).
TEST_F(RegistryTest, AuthoredMaterialValuesAreSharedUntilARendererTakesItsOwn) {
  engine::TypeRegistry r;
  engine::RegisterEngineTypes(r);
  engine::Renderer a, b, c;
  // Every call makes its own context, so the sharing checked below has to work across separate
  // reads.
  const auto read = [&](engine::Renderer& target, const char* json) {
    engine::ReadContext ctx(r, nullptr, engine::ReadContext::Pass::Apply);
    r.ReadFields(*r.Find("Renderer"), &target, engine::Json::parse(json), ctx);
  };
  read(a, R"({"color": [0.2, 0.3, 0.4, 1], "shading": "unlit"})");
  read(b, R"({"color": [0.2, 0.3, 0.4, 1], "shading": "unlit"})");
  read(c, R"({"color": [0.2, 0.3, 0.4, 1]})");
  // This compares which material object is used, not its values.
  EXPECT_EQ(a.MaterialAt(0), b.MaterialAt(0)) << "equal values: one material";
  EXPECT_NE(a.MaterialAt(0), c.MaterialAt(0)) << "other shading: another material";
  EXPECT_FALSE(a.HasOwnMaterial(0));

  // GetMaterial gives `b` a material of its own to change, so `a` must keep the authored color.
  b.GetMaterial(0).color = engine::Color::Red();
  EXPECT_EQ(a.MaterialAt(0)->color, (engine::Color{0.2f, 0.3f, 0.4f, 1})) << "b copied before changing";
  // Only the shading is given, so the red set above must survive the read.
  read(b, R"({"shading": "lit"})");
  EXPECT_TRUE(b.HasOwnMaterial(0)) << "a later edit changes b's own copy in place";
  EXPECT_EQ(b.MaterialAt(0)->color, engine::Color::Red());
  EXPECT_EQ(b.MaterialAt(0)->shading, engine::Shading::Lit);
  EXPECT_EQ(a.MaterialAt(0)->shading, engine::Shading::Unlit);

  engine::ReadContext ctx(r, nullptr, engine::ReadContext::Pass::Apply);
  EXPECT_THROW(r.ReadFields(*r.Find("Renderer"), &c, engine::Json::parse(R"({"shading": "glossy"})"),
                            ctx),
               engine::DataError)
      << "an unknown shading is refused, not drawn lit";
}

}  // namespace
