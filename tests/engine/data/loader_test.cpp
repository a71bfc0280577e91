#include "engine/data/data_loader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_types.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/texture.hpp"
#include "tests/common/test_world.hpp"
#include "tests/engine/data/sample_types.hpp"

namespace {

namespace fs = std::filesystem;

using io_test::Hue;
using io_test::Stage;

class Counter : public engine::DataAsset {
 public:
  std::int32_t amount = 0;
  Counter* next = nullptr;
  int enables = 0;
  void OnEnable() override { ++enables; }
};

class Badge : public engine::DataAsset {};

class Follower : public engine::Component {
 public:
  float delay = 0;
  engine::Ref<engine::SceneObject> leader;
};

class Mover : public engine::Component {
 public:
  std::int32_t width = 0;
  float speed = 1;
  Hue hue = Hue::white;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Follower> follower;
  engine::Ref<engine::Transform> anchor;
  std::shared_ptr<engine::Texture> map;
  engine::ObjectTemplate prefab;
  Counter* counter = nullptr;
  std::vector<Stage> stages;

  // What the fields held when the hooks ran: a loader must set them first.
  std::int32_t widthAtCreate = -1;
  bool targetAtCreate = false;
  void OnCreate() override {
    widthAtCreate = width;
    targetAtCreate = static_cast<bool>(target);
  }
};

void RegisterTestTypes(engine::TypeRegistry& r) {
  engine::RegisterEngineTypes(r);
  r.RegisterEnum<Hue>("Hue", {{"white", Hue::white}, {"black", Hue::black}, {"red", Hue::red}});
  r.RegisterRecord<Stage>("Stage").Field("steps", &Stage::steps).Field("hue", &Stage::hue);
  r.RegisterAsset<Counter>("Counter").Field("amount", &Counter::amount).Field("next", &Counter::next);
  r.RegisterAsset<Badge>("Badge");
  r.RegisterComponent<Follower>("Follower")
      .Field("delay", &Follower::delay)
      .Field("leader", &Follower::leader);
  r.RegisterComponent<Mover>("Mover")
      .Field("width", &Mover::width)
      .Field("speed", &Mover::speed)
      .Field("hue", &Mover::hue)
      .Field("target", &Mover::target)
      .Field("follower", &Mover::follower)
      .Field("anchor", &Mover::anchor)
      .Field("map", &Mover::map)
      .Field("prefab", &Mover::prefab)
      .Field("counter", &Mover::counter)
      .Field("stages", &Mover::stages);
}

struct BrokenCaseText {
  const char* text;
  const char* message;
};

class LoaderTest : public ::testing::Test {
 protected:
  explicit LoaderTest(std::string dataDir = testing_world::TestData("scenes/good"))
      : loader(world.Engine(), registry, std::move(dataDir)) {
    RegisterTestTypes(registry);
    engine::Log::SetStderrEnabled(false);
  }
  testing_world::TestWorld world;
  engine::TypeRegistry registry;
  engine::DataLoader loader;
};

TEST_F(LoaderTest, ASceneFileBuildsItsObjectsComponentsAndReferences) {
  loader.InstallSceneList();
  ASSERT_EQ(world.Engine().SceneCount(), 2);
  EXPECT_EQ(world.Engine().SceneList()[0].name, "First");
  EXPECT_EQ(world.Engine().SceneList()[1].name, "second");  // no name: the file's stem
  world.Engine().LoadSceneNow(0);
  engine::Scene& scene = world.Engine().ActiveScene();
  EXPECT_EQ(loader.ActiveSceneFile(), "scenes/first.json");

  engine::SceneObject* board = scene.FindByPath("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Transform().LocalPosition(), engine::Vec3(1, 2, 3));
  EXPECT_NEAR(board->Transform().LocalEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(board->Transform().LocalScale(), engine::Vec3(2, 2, 2));
  engine::SceneObject* hand = scene.FindByPath("Board/Arm/Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->ActiveSelf());

  auto* mover = board->GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->width, 7);
  EXPECT_EQ(mover->widthAtCreate, 7) << "fields must be set before OnCreate";
  EXPECT_TRUE(mover->targetAtCreate) << "references must resolve before OnCreate";
  EXPECT_EQ(mover->speed, 2.5f);
  EXPECT_EQ(mover->hue, Hue::red);
  EXPECT_EQ(mover->target.Get(), hand);
  EXPECT_EQ(mover->anchor.Get(), &scene.FindByPath("Board/Arm")->Transform());
  EXPECT_EQ(mover->follower.Get(), scene.FindByPath("Chaser")->GetComponent<Follower>());
  ASSERT_NE(mover->map, nullptr);
  EXPECT_EQ(mover->map->Width(), 2);
  EXPECT_EQ(mover->map->GetPixel(0, 1), engine::Color::Red());  // top-left in the file
  EXPECT_EQ(mover->prefab.name, "prefabs/crate.json");
  ASSERT_NE(mover->counter, nullptr);
  EXPECT_EQ(mover->counter->amount, 12);
  EXPECT_EQ(mover->counter, world.Engine().FindAsset("assets/coins.json"));
  ASSERT_EQ(mover->stages.size(), 2u);
  EXPECT_EQ(mover->stages[0].steps, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(mover->stages[0].hue, Hue::black);
  EXPECT_TRUE(mover->stages[1].steps.empty());

  // The template instance: renamed, placed, its Follower changed rather than doubled, and the
  // template's own reference resolved inside this instance.
  engine::SceneObject* crate = scene.FindByPath("BigCrate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Transform().LocalPosition(), engine::Vec3(5, 0, 0));
  ASSERT_EQ(crate->GetComponents<Follower>().size(), 1u);
  EXPECT_EQ(crate->GetComponent<Follower>()->delay, 9.0f);
  EXPECT_EQ(crate->GetComponent<Follower>()->leader.Get(), scene.FindByPath("BigCrate/Lid"));

  world.Engine().LoadSceneNow(1);
  auto* lonely = world.Engine().ActiveScene().FindByPath("Lonely");
  ASSERT_NE(lonely, nullptr);
  EXPECT_FALSE(lonely->GetComponent<Follower>()->Enabled());
  EXPECT_EQ(loader.ActiveSceneFile(), "scenes/second.json");
}

TEST_F(LoaderTest, TemplatesInstantiateWithTheirOwnReferences) {
  auto tmpl = loader.LoadTemplate("prefabs/crate.json");
  engine::SceneObject& a = world.Engine().Instantiate(*tmpl, {1, 0, 0});
  engine::SceneObject& b = world.Engine().Instantiate(*tmpl, {2, 0, 0});
  ASSERT_NE(&a, &b);
  EXPECT_EQ(a.GetComponent<Follower>()->leader.Get(), &a.Transform().GetChild(0)->Object());
  EXPECT_EQ(b.GetComponent<Follower>()->leader.Get(), &b.Transform().GetChild(0)->Object());
  EXPECT_EQ(b.Transform().Position(), engine::Vec3(2, 0, 0));
  EXPECT_EQ(loader.LoadTemplate("prefabs/crate.json"), tmpl) << "a template is read once";
}

TEST_F(LoaderTest, AssetsLoadOnceEnabledAndReferToEachOther) {
  loader.LoadAllAssets();
  auto* coins = dynamic_cast<Counter*>(world.Engine().FindAsset("assets/coins.json"));
  auto* gems = dynamic_cast<Counter*>(world.Engine().FindAsset("assets/gems.json"));
  ASSERT_NE(coins, nullptr);
  ASSERT_NE(gems, nullptr);
  EXPECT_EQ(gems->amount, 3);
  EXPECT_EQ(gems->next, coins);
  EXPECT_EQ(coins->enables, 1);
  EXPECT_EQ(coins->SourceFile(), "assets/coins.json");
  EXPECT_EQ(&loader.LoadAsset("assets/coins.json"), coins);
  EXPECT_EQ(coins->enables, 1);
}

TEST_F(LoaderTest, AnAssetIndexNamesTheAssetsToLoad) {
  const std::string dir = testing_world::MakeTempDir("hopfill-index");
  fs::create_directories(dir + "/save");
  std::ofstream(dir + "/save/a.json") << R"({"type": "Counter", "fields": {"amount": 2}})";
  std::ofstream(dir + "/save/b.json") << R"({"type": "Counter"})";  // not listed: not loaded
  std::ofstream(dir + "/assets.json") << R"({"assets": ["save/a.json"]})";
  engine::DataLoader indexed(world.Engine(), registry, dir);
  indexed.LoadAllAssets();
  ASSERT_NE(world.Engine().FindAsset("save/a.json"), nullptr);
  EXPECT_EQ(world.Engine().FindAsset("save/b.json"), nullptr);

  const BrokenCaseText broken[] = {
      {R"({"assets": ["../a.json"]})", "assets.json:1:13 (/assets/0): \"../a.json\": a data file name must"},
      {R"({"assets": "save/a.json"})", "assets.json:1:2 (/assets): expected an array, found \"save/a.json\""},
      {R"({"assets": ["save/none.json"]})", "save/none.json: the file is missing or cannot be read"},
  };
  for (const auto& c : broken) {
    std::ofstream(dir + "/assets.json") << c.text;
    try {
      indexed.LoadAllAssets();
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::DataFileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.message)), c.message) << c.text;
    }
  }
  fs::remove_all(dir);
}

// ---- broken files ---------------------------------------------------------------------------

class BrokenFileTest : public LoaderTest {
 protected:
  BrokenFileTest() : LoaderTest(testing_world::TestData("scenes")) {}
};

struct BrokenCase {
  std::string file;
  std::string message;
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(BrokenFileTest, EachWrongFileIsRefusedWithItsOwnMessage) {
  const BrokenCase cases[] = {
      {"duplicate_key.json", "broken/duplicate_key.json:5:7 (/objects/0/name): duplicate key \"name\""},
      {"int_too_big.json",
       "broken/int_too_big.json:9:13 (/objects/0/components/0/fields/width): 1e20 is not a 32-bit "
       "integer"},
      {"int_fraction.json",
       "broken/int_fraction.json:1:72 (/objects/0/components/0/fields/width): 2.5 is not a 32-bit "
       "integer"},
      {"nul_byte.json", "broken/nul_byte.json:2:1: a NUL byte; data files are text"},
      {"junk_after.json",
       "broken/junk_after.json:1:17: unexpected text after the end of the document"},
      {"trailing_comma.json",
       "broken/trailing_comma.json:1:16: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
      {"too_deep.json", "broken/too_deep.json:1:140 (/objects/0/components/0/fields/stages" +
                            Repeat("/0", 57) + "): nesting deeper than 64 levels"},
      {"not_utf8.json",
       "broken/not_utf8.json:1:24: syntax error while parsing value - invalid string: ill-formed "
       "UTF-8 byte; last read: '\"\xFF'"},
      {"unknown_type.json",
       "broken/unknown_type.json:3:35 (/objects/0/components/0/type): unknown component type \"Nope\""},
      {"unknown_field.json",
       "broken/unknown_field.json:3:63 (/objects/0/components/0/fields/widht): Mover has no field "
       "\"widht\""},
      {"wrong_type.json",
       "broken/wrong_type.json:3:63 (/objects/0/components/0/fields/width): \"wide\" is not a "
       "number; expected a 32-bit integer"},
      {"unknown_enum.json",
       "broken/unknown_enum.json:3:63 (/objects/0/components/0/fields/hue): \"purple\" is not a Hue "
       "(one of white, black, red)"},
      {"dangling_reference.json",
       "broken/dangling_reference.json:3:63 (/objects/0/components/0/fields/target): no object at "
       "path \"A/Nowhere\" in this file"},
      {"reference_wrong_component.json",
       "broken/reference_wrong_component.json:3:63 (/objects/0/components/0/fields/follower): the "
       "object \"B\" has no component of the field's type"},
      {"duplicate_path.json",
       "broken/duplicate_path.json:3:63 (/objects/0/components/0/fields/target): the path \"Twin\" "
       "names 2 objects; a reference needs a unique path"},
      {"missing_image.json",
       "broken/missing_image.json:3:63 (/objects/0/components/0/fields/map): no image file "
       "\"good/images/missing.png\""},
      {"broken_image.json",
       "broken/broken_image.json:3:63 (/objects/0/components/0/fields/map): the image "
       "\"good/images/broken.png\" cannot be read: "},
      {"image_outside.json",
       "broken/image_outside.json:3:63 (/objects/0/components/0/fields/map): "
       "\"../../../etc/passwd\": a data file name must be relative to the data folder and stay "
       "inside it"},
      {"missing_template.json",
       "broken/missing_template.json:3:6 (/objects/0/template): good/prefabs/none.json: the file "
       "is missing or cannot be read"},
      {"self_template.json",
       "broken/self_template.json:3:6 (/objects/0/template): broken/self_template.json: the file "
       "includes itself (through the files it names)"},
      {"asset_wrong_type.json",
       "broken/asset_wrong_type.json:3:63 (/objects/0/components/0/fields/counter): the data asset "
       "\"good/assets/badge.json\" is a Badge, not the field's type"},
      {"template_root_instance.json",
       "broken/template_root_instance.json:3:6 (/objects/0/template): "
       "broken/prefabs/nested_root.json:1:2 (/template): a template's root object cannot be an "
       "instance of a template"},
      {"missing_name.json",
       "broken/missing_name.json:3:5 (/objects/0): an object declaration needs a \"name\""},
      {"slash_in_name.json",
       "broken/slash_in_name.json:3:6 (/objects/0/name): \"A/B\" has a '/', which separates the "
       "names of a path"},
      {"unknown_key.json",
       "broken/unknown_key.json:3:19 (/objects/0/colour): unknown key \"colour\" in an object "
       "declaration (expected name, active, position, rotation, scale, components, children, "
       "template)"},
      {"no_objects.json", "broken/no_objects.json:1:1: a scene file needs \"objects\""},
      {"bad_position.json",
       "broken/bad_position.json:3:19 (/objects/0/position): expected [x, y, z], found an array"},
  };
  for (const BrokenCase& c : cases) {
    const std::string file = "broken/" + c.file;
    try {
      (void)loader.LoadSceneFile(file);
      ADD_FAILURE() << file << " was accepted";
    } catch (const engine::DataFileError& e) {
      const std::string what = e.what();
      // An image decoder's own reason may change with the library; the rest may not.
      EXPECT_EQ(what.substr(0, c.message.size()), c.message) << file << "\n" << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line: " << what;
    }
    EXPECT_EQ(loader.Checked(file), nullptr) << file << " must not be kept";
  }
}

// Files made in a temporary data folder: what cannot be a fixture in the source tree (pipes,
// links, large or generated files).
TEST_F(BrokenFileTest, WhatIsReadHasLimits) {
  const std::string dir = testing_world::MakeTempDir("hopfill-limits");
  const std::string outside = testing_world::MakeTempDir("hopfill-outside");
  engine::DataLoader limited(world.Engine(), registry, dir);
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(dir + "/" + file).parent_path());
    std::ofstream(dir + "/" + file, std::ios::binary) << text;
  };
  const std::string good = R"({"objects": [{"name": "A"}]})";
  fs::create_directories(dir + "/scenes/folder.json");
  ASSERT_EQ(::mkfifo((dir + "/scenes/pipe.json").c_str(), 0600), 0);
  // /dev/zero read as a scene would never end: a link to it is outside the folder, so the
  // device case needs a node of its own inside (root only).
  fs::create_symlink("/dev/zero", dir + "/scenes/zero.json");
  const bool device = ::geteuid() == 0 &&
                      ::mknod((dir + "/scenes/null.json").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  std::ofstream(outside + "/away.json") << good;
  fs::create_symlink(outside + "/away.json", dir + "/scenes/away.json");
  fs::create_directory_symlink(outside, dir + "/linked");
  write("scenes/inside.json", good);
  fs::create_symlink("inside.json", dir + "/scenes/alias.json");
  write("scenes/large.json", R"({"objects": [{"name": ")" +
                                 std::string(engine::kMaxDataFileBytes, 'x') + R"("}]})");
  write("scenes/huge_number.json", "{\"objects\": [{\"name\": \"A\",\n  \"position\": [0, 1e400, 0]}]}");
  write("scenes/enum_number.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"hue": 99}}]}]})");
  write("scenes/enum_known_number.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Mover", "fields": {"hue": 2}}]}]})");
  // Eight templates, each holding eight instances of the next: 8^8 objects from small files.
  for (int level = 0; level < 8; ++level) {
    std::string children;
    for (int i = 0; level < 7 && i < 8; ++i) {
      children += std::string(i ? ", " : "") + R"({"template": "prefabs/t)" +
                  std::to_string(level + 1) + R"(.json", "name": "c)" + std::to_string(i) + "\"}";
    }
    write("prefabs/t" + std::to_string(level) + ".json",
          R"({"name": "T)" + std::to_string(level) + R"(", "children": [)" + children + "]}");
  }
  write("scenes/expanding.json", R"({"objects": [{"template": "prefabs/t0.json"}]})");

  const BrokenCase cases[] = {
      {"scenes/folder.json", "scenes/folder.json: it is a folder, not a file"},
      {"scenes/pipe.json", "scenes/pipe.json: it is a named pipe, not a file"},
      {"scenes/zero.json", "scenes/zero.json: a symbolic link leads to /dev/zero, outside the data folder"},
      {"scenes/away.json", "scenes/away.json: a symbolic link leads to " + outside +
                               "/away.json, outside the data folder"},
      {"linked/away.json", "linked/away.json: a symbolic link leads to " + outside +
                               "/away.json, outside the data folder"},
      {"scenes/large.json", "scenes/large.json: the file is larger than the 16 MiB a data file may have"},
      {"scenes/huge_number.json",
       "scenes/huge_number.json:2:19 (/objects/0/position/1): the number 1e400 is too large"},
      {"scenes/enum_number.json",
       "scenes/enum_number.json:1:72 (/objects/0/components/0/fields/hue): 99 is not a Hue (one of "
       "0 white, 1 black, 2 red)"},
      {"scenes/expanding.json",
       "scenes/expanding.json:1:15 (/objects/0/template): prefabs/t0.json:1:30 "
       "(/children/0/template): prefabs/t1.json:1:123 (/children/2): the file would make more "
       "than 100000 objects (counting those its templates make)"},
  };
  for (const BrokenCase& c : cases) {
    try {
      (void)limited.LoadSceneFile(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const engine::DataFileError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.substr(0, c.message.size()), c.message) << c.file << "\n" << what;
    }
  }
  if (device) {
    try {
      (void)limited.LoadSceneFile("scenes/null.json");
      ADD_FAILURE() << "a device was read as a scene";
    } catch (const engine::DataFileError& e) {
      EXPECT_STREQ(e.what(), "scenes/null.json: it is a device, not a file");
    }
  }
  // A link that stays inside is followed, and a number that names a member is taken.
  EXPECT_NO_THROW((void)limited.LoadSceneFile("scenes/alias.json"));
  EXPECT_NO_THROW((void)limited.LoadSceneFile("scenes/enum_known_number.json"));
  fs::remove_all(dir);
  fs::remove_all(outside);
}

TEST_F(BrokenFileTest, ARefusedSceneListChangesNothing) {
  const std::string dir = testing_world::MakeTempDir("hopfill-loader");
  fs::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/ok.json") << R"({"objects": [{"name": "Fine"}]})";
  std::ofstream(dir + "/scenes/bad.json") << R"({"objects": [{"name": "Bad", "components": [{"type": "Mover", "fields": {"width": true}}]}]})";
  std::ofstream(dir + "/scenes.json") << R"({"scenes": ["scenes/ok.json", "scenes/bad.json"]})";
  engine::DataLoader other(world.Engine(), registry, dir);
  world.Engine().SetSceneList({engine::SceneEntry{"Before", nullptr}});
  EXPECT_THROW(other.InstallSceneList(), engine::DataFileError);
  ASSERT_EQ(world.Engine().SceneCount(), 1);
  EXPECT_EQ(world.Engine().SceneList()[0].name, "Before");

  struct ListCase {
    const char* text;
    const char* message;
  };
  const ListCase lists[] = {
      {R"({"scenes": []})", "scenes.json:1:2 (/scenes): the scene list is empty"},
      {R"({"scenes": [3]})", "scenes.json:1:13 (/scenes/0): 3 is not a string"},
      {R"({"scenes": ["/etc/x.json"]})",
       "scenes.json:1:13 (/scenes/0): \"/etc/x.json\": a data file name must be relative"},
      {R"({"scene": []})", "scenes.json:1:2 (/scene): unknown key \"scene\" in a scene list"},
      {R"({"scenes": ["scenes/missing.json"]})",
       "scenes/missing.json: the file is missing or cannot be read"},
  };
  for (const ListCase& c : lists) {
    std::ofstream(dir + "/scenes.json") << c.text;
    try {
      other.InstallSceneList();
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::DataFileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, std::strlen(c.message)), c.message) << c.text;
    }
  }
  fs::remove_all(dir);
}

TEST_F(BrokenFileTest, BrokenAssetFilesAreRefused) {
  const std::string dir = testing_world::MakeTempDir("hopfill-assets");
  engine::DataLoader other(world.Engine(), registry, dir);
  const BrokenCase cases[] = {
      {R"({"type": "Mover"})", "a.json:1:2 (/type): unknown data asset type \"Mover\""},
      {R"({"fields": {}})", "a.json:1:1: a data asset file needs a \"type\""},
      {R"({"type": "Counter", "fields": {"amount": 99999999999}})",
       "a.json:1:32 (/fields/amount): 99999999999 is not a 32-bit integer"},
      {R"({"type": "Counter", "fields": {"next": "a.json"}})",
       "a.json:1:32 (/fields/next): a.json: the file includes itself"},
  };
  for (const BrokenCase& c : cases) {
    std::ofstream(dir + "/a.json") << c.file;
    try {
      (void)other.LoadAsset("a.json");
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const engine::DataFileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.file;
    }
    EXPECT_EQ(world.Engine().FindAsset("a.json"), nullptr);
  }
  fs::remove_all(dir);
}

// ---- writing back -----------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(LoaderTest, AWrittenBackComponentReadsBackWithTheOldFileKept) {
  const std::string dir = testing_world::MakeTempDir("hopfill-writeback");
  fs::copy(testing_world::TestData("scenes/good"), dir, fs::copy_options::recursive);
  engine::DataLoader copy(world.Engine(), registry, dir);
  const std::string before = ReadText(dir + "/scenes/first.json");
  world.Engine().LoadSceneNow(copy.LoadSceneFile("scenes/first.json"));
  auto* mover = world.Engine().ActiveScene().FindByPath("Board")->GetComponent<Mover>();
  mover->stages = {{{4, 5}, Hue::red}};
  mover->width = 11;
  copy.WriteBackComponent(*mover, "scenes/first.json");
  EXPECT_EQ(ReadText(dir + "/scenes/first.json.bak"), before);
  EXPECT_FALSE(fs::exists(dir + "/scenes/first.json.tmp"));

  // A fresh loader sees the new values; the rest of the file is as it was.
  engine::DataLoader fresh(world.Engine(), registry, dir);
  world.Engine().LoadSceneNow(fresh.LoadSceneFile("scenes/first.json"));
  engine::Scene& scene = world.Engine().ActiveScene();
  auto* again = scene.FindByPath("Board")->GetComponent<Mover>();
  EXPECT_EQ(again->width, 11);
  ASSERT_EQ(again->stages.size(), 1u);
  EXPECT_EQ(again->stages[0].steps, (std::vector<std::int32_t>{4, 5}));
  // References, images, templates and assets go out by path and file and come back the same.
  EXPECT_EQ(again->target.Get(), scene.FindByPath("Board/Arm/Hand"));
  EXPECT_EQ(again->anchor.Get(), &scene.FindByPath("Board/Arm")->Transform());
  EXPECT_EQ(again->follower.Get(), scene.FindByPath("Chaser")->GetComponent<Follower>());
  ASSERT_NE(again->map, nullptr);
  EXPECT_EQ(again->map->Width(), 2);
  EXPECT_EQ(again->prefab.name, "prefabs/crate.json");
  EXPECT_EQ(again->counter, world.Engine().FindAsset("assets/coins.json"));
  EXPECT_EQ(again->hue, Hue::red);
  const engine::Json written = engine::Json::parse(ReadText(dir + "/scenes/first.json"));
  EXPECT_EQ(written["objects"][0]["components"][0]["fields"]["map"], "images/tiny.png");
  EXPECT_EQ(written["objects"][0]["components"][0]["fields"]["speed"], 2.5);
  EXPECT_EQ(scene.FindByPath("BigCrate")->GetComponent<Follower>()->delay, 9.0f);

  // A template instance's component goes into the instance's declaration in the scene file,
  // added there when the file did not change it yet; the template stays as it was.
  const std::string templateBefore = ReadText(dir + "/prefabs/crate.json");
  auto* crateFollower = scene.FindByPath("BigCrate")->GetComponent<Follower>();
  crateFollower->delay = 4;
  fresh.WriteBackComponent(*crateFollower, "scenes/first.json");
  EXPECT_EQ(ReadText(dir + "/prefabs/crate.json"), templateBefore);
  {
    engine::Json doc = engine::Json::parse(ReadText(dir + "/scenes/first.json"));
    doc["objects"].push_back(engine::Json::parse(R"({"template": "prefabs/crate.json", "position": [9, 0, 0]})"));
    std::ofstream(dir + "/scenes/first.json", std::ios::trunc) << doc.dump(2);
  }
  engine::DataLoader third(world.Engine(), registry, dir);
  world.Engine().LoadSceneNow(third.LoadSceneFile("scenes/first.json"));
  engine::Scene& withPlain = world.Engine().ActiveScene();
  EXPECT_EQ(withPlain.FindByPath("BigCrate")->GetComponent<Follower>()->delay, 4.0f);
  auto* plain = withPlain.FindByPath("Crate")->GetComponent<Follower>();
  ASSERT_NE(plain, nullptr);
  plain->delay = 6;
  third.WriteBackComponent(*plain, "scenes/first.json");
  const engine::Json after = engine::Json::parse(ReadText(dir + "/scenes/first.json"));
  EXPECT_EQ(after["objects"][3]["components"][0]["type"], "Follower");
  EXPECT_EQ(after["objects"][3]["components"][0]["fields"]["delay"], 6.0);
  EXPECT_EQ(ReadText(dir + "/prefabs/crate.json"), templateBefore);

  // A component the file does not hold is refused, and the file stays as it is.
  const std::string now = ReadText(dir + "/scenes/first.json");
  auto& stray = world.Engine().CreateObject("Stray").AddComponent<Mover>();
  EXPECT_THROW(third.WriteBackComponent(stray, "scenes/first.json"), engine::DataFileError);
  EXPECT_EQ(ReadText(dir + "/scenes/first.json"), now);
  fs::remove_all(dir);
}

TEST_F(LoaderTest, AWriteBackOfASceneChangesOnlyWhatChangedWhereItStands) {
  const std::string dir = testing_world::MakeTempDir("hopfill-writeback");
  fs::create_directories(dir + "/scenes");
  fs::create_directories(dir + "/prefabs");
  std::ofstream(dir + "/prefabs/t.json")
      << R"({"name": "T", "components": [{"type": "Mover", "fields": {"speed": 2, "target": "T/Arm"}}],
 "children": [{"name": "Arm"}]})";
  const std::string scene = R"({
  "objects": [
    {"name": "A", "components": [{"type": "Mover", "fields": {"width": 3, "target": "A/Child",
      "stages": [{"steps": [1, 2], "hue": "red"}]}}],
     "children": [{"name": "Child"}]},
    {"name": "B", "components": [{"type": "Mover"}]},
    {"template": "prefabs/t.json", "name": "C"}
  ]
}
)";
  std::ofstream(dir + "/scenes/w.json") << scene;
  engine::DataLoader writer(world.Engine(), registry, dir);
  world.Engine().LoadSceneNow(writer.LoadSceneFile("scenes/w.json"));
  auto mover = [&](const char* path) {
    return world.Engine().ActiveScene().FindByPath(path)->GetComponent<Mover>();
  };
  Mover* a = mover("A");
  Mover* b = mover("B");
  Mover* c = mover("C");
  ASSERT_TRUE(a && b && c);
  // The game moves referenced objects about; the file still knows them by its own paths.
  world.Engine().ActiveScene().FindByPath("A/Child")->Transform().SetParent(nullptr, true);
  world.Engine().ActiveScene().FindByPath("C/Arm")->Transform().SetParent(nullptr, true);

  // A value the file has is replaced where it stands; every other byte stays.
  a->width = 7;
  a->stages.push_back(Stage{{3}, Hue::black});
  writer.WriteBackComponent(*a, "scenes/w.json");
  std::string expected = scene;
  expected.replace(expected.find("\"width\": 3"), 10, "\"width\": 7");
  expected.replace(expected.find(R"([{"steps": [1, 2], "hue": "red"}])"), 33,
                   "[\n        {\"steps\": [1, 2], \"hue\": \"red\"},\n        {\"steps\": [3], "
                   "\"hue\": \"black\"}\n      ]");
  EXPECT_EQ(ReadText(dir + "/scenes/w.json"), expected);
  EXPECT_EQ(ReadText(dir + "/scenes/w.json.bak"), scene);

  // Nothing changed: nothing is written.
  writer.WriteBackComponent(*a, "scenes/w.json");
  EXPECT_EQ(ReadText(dir + "/scenes/w.json.bak"), scene);

  // A field the component does not give yet, and a template instance that changes nothing of
  // its template yet: only the changed field is added, never the template's other values.
  b->speed = 4;
  writer.WriteBackComponent(*b, "scenes/w.json");
  c->width = 9;
  writer.WriteBackComponent(*c, "scenes/w.json");
  const engine::Json saved = engine::Json::parse(ReadText(dir + "/scenes/w.json"));
  EXPECT_EQ(saved["objects"][0]["components"][0]["fields"]["target"], "A/Child");
  EXPECT_EQ(saved["objects"][1]["components"][0]["fields"], (engine::Json{{"speed", 4}}));
  EXPECT_EQ(saved["objects"][2]["components"],
            engine::Json::parse(R"([{"type": "Mover", "fields": {"width": 9}}])"));
  const std::string text = ReadText(dir + "/scenes/w.json");
  EXPECT_NE(text.find("\n    {\"name\": \"A\", \"components\""), std::string::npos) << text;

  // And what was written loads, with every value where it was put.
  testing_world::TestWorld again;
  engine::DataLoader reader(again.Engine(), registry, dir);
  again.Engine().LoadSceneNow(reader.LoadSceneFile("scenes/w.json"));
  auto reread = [&](const char* path) {
    return again.Engine().ActiveScene().FindByPath(path)->GetComponent<Mover>();
  };
  EXPECT_EQ(reread("A")->width, 7);
  EXPECT_EQ(reread("A")->stages.size(), 2u);
  EXPECT_EQ(reread("A")->target.Get(), again.Engine().ActiveScene().FindByPath("A/Child"));
  EXPECT_EQ(reread("B")->speed, 4);
  EXPECT_EQ(reread("C")->width, 9);
  EXPECT_EQ(reread("C")->speed, 2) << "the template's value still comes from the template";
  fs::remove_all(dir);
}

// A write-back changes files of the data folder only: a backup name that is a link leading out
// of it (even to a file that does not exist yet) is refused, and nothing is written anywhere.
TEST_F(LoaderTest, AWriteBackThatALinkWouldLeadOutOfTheDataFolderIsRefused) {
  const std::string dir = testing_world::MakeTempDir("hopfill-writeback-inside");
  const std::string outside = testing_world::MakeTempDir("hopfill-writeback-outside");
  fs::create_directories(dir + "/scenes");
  const std::string scene = R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}]})";
  std::ofstream(dir + "/scenes/w.json") << scene;
  fs::create_symlink(outside + "/made.json", dir + "/scenes/w.json.bak");
  engine::DataLoader writer(world.Engine(), registry, dir);
  world.Engine().LoadSceneNow(writer.LoadSceneFile("scenes/w.json"));
  Mover* a = world.Engine().ActiveScene().FindByPath("A")->GetComponent<Mover>();
  ASSERT_NE(a, nullptr);
  a->width = 7;
  try {
    writer.WriteBackComponent(*a, "scenes/w.json");
    ADD_FAILURE() << "written";
  } catch (const engine::DataFileError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes/w.json.bak: a symbolic link leads to " + outside +
                                         "/made.json, outside the data folder"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(outside + "/made.json"));
  EXPECT_EQ(ReadText(dir + "/scenes/w.json"), scene);
  fs::remove_all(dir);
  fs::remove_all(outside);
}

TEST_F(LoaderTest, AWrittenBackAssetReadsBackInAFreshRun) {
  const std::string dir = testing_world::MakeTempDir("hopfill-writeback");
  fs::copy(testing_world::TestData("scenes/good"), dir, fs::copy_options::recursive);
  {
    engine::DataLoader copy(world.Engine(), registry, dir);
    auto& gems = dynamic_cast<Counter&>(copy.LoadAsset("assets/gems.json"));
    gems.amount = 40;
    copy.WriteBackAsset(gems);
  }
  testing_world::TestWorld second;
  engine::DataLoader fresh(second.Engine(), registry, dir);
  auto& gems = dynamic_cast<Counter&>(fresh.LoadAsset("assets/gems.json"));
  EXPECT_EQ(gems.amount, 40);
  EXPECT_EQ(gems.next, second.Engine().FindAsset("assets/coins.json"));
  EXPECT_NE(ReadText(dir + "/assets/gems.json.bak").find("\"amount\": 3"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
