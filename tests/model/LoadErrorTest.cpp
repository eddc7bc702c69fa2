// A project that cannot be read says where: the record (its class, and its
// name where it has one), the property being read and the offset of the
// byte at fault in the inflated body.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Persistent.h"
#include "base/Texts.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/Shapes.h"

namespace {

std::vector<uint8_t> Units(const std::string& ascii)
{
  std::vector<uint8_t> out;
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// Where the stored text (a count and UTF-16 units) ends, searching from `from`.
size_t After(const std::vector<uint8_t>& body, const std::string& text, size_t from = 0)
{
  std::vector<uint8_t> key(4);
  PutU32(key.data(), static_cast<uint32_t>(text.size()));
  const std::vector<uint8_t> units = Units(text);
  key.insert(key.end(), units.begin(), units.end());
  auto it = std::search(body.begin() + static_cast<std::ptrdiff_t>(from), body.end(), key.begin(), key.end());
  EXPECT_NE(it, body.end()) << text;
  return static_cast<size_t>(it - body.begin()) + key.size();
}
// Where the blob of the property named so starts (after its length).
size_t BlobOf(const std::vector<uint8_t>& body, const std::string& name, size_t from = 0)
{
  return After(body, name, from) + 4;
}

std::string Grouped(size_t v)
{
  std::string s = std::to_string(v);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
  return s;
}

class LoadErrors : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    root->ModelID = 4242;
    TZmSceneGroup* g = TZmSceneGroup::Create(root->SceneGroups);
    g->Name = "Plant";
    for (int id : {5, 6}) TZmScene::Create(g)->ID = id;
    TZmScene* pumps = g->Scenes[1];
    pumps->FDescription = "Pumps";
    // Enough objects before the one damaged that offsets pass a thousand.
    for (int i = 0; i < 12; ++i) CreateComponent<TZmRect>(pumps->ComponentGroup)->Rect = {i, i, i + 9, i + 9};
    CreateComponent<TZmEllipse>(pumps->ComponentGroup)->Rect = {1, 2, 30, 40};
    TZmStream rec;
    SerializeObjectTo(root.get(), TZmSerialization::Write, rec);
    Body = rec.Buffer();
  }
  // Loads the body as a project file; the error of the load.
  std::string LoadError(const std::vector<uint8_t>& body)
  {
    TZmStream file;
    file.Write(kProjectMagic, 4);
    TZmFileInf info;
    SerializeObjectTo(&info, TZmSerialization::Write, file);
    file.Write(Deflate(body));
    std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
    std::string error;
    EXPECT_FALSE(LoadProjectFromBytes(*root, file.Buffer(), error));
    return error;
  }
  std::vector<uint8_t> Body;
};

}  // namespace

TEST_F(LoadErrors, NameTheRecordThePropertyAndTheOffset)
{
  // The second scene's: its properties are stored in name order, the group first.
  const size_t group = BlobOf(Body, "ComponentGroup", BlobOf(Body, "ComponentGroup"));
  const size_t pumps = BlobOf(Body, "FDescription");
  ASSERT_LT(group, pumps);
  // The group's record: tag, class name (4 + 2 x 17 bytes), End (from the blob's start).
  const size_t groupEnd = group + 1 + 4 + 34;
  const uint32_t end = GetU32(Body.data() + groupEnd);
  ASSERT_EQ(After(Body, "TZmComponentGroup", group), groupEnd);
  const size_t ellipse = BlobOf(Body, "Pen", After(Body, "TZmEllipse"));
  ASSERT_GT(ellipse, 1000u);

  struct Case {
    const char* Name;
    size_t At;
    uint32_t Value;
    std::string Expected;
  } cases[] = {
      {"the group's End one byte short", groupEnd, end - 1,
       "TZmScene 'Pumps', property ComponentGroup > TZmComponentGroup: a record runs past its end at offset " +
           Grouped(group + end - 1)},
      {"a pen's class name longer than its blob", ellipse + 1, 4000,
       "TZmScene 'Pumps', property ComponentGroup > TZmComponentGroup, property Components > TZmEllipse, property Pen: "
       "a text runs past the end of its data at offset " + Grouped(ellipse + 1)},
      {"the scene's description longer than the list", pumps - 4, 0x7FFFFFFF,
       "TZmSceneGroup 'Plant', property Scenes > TZmScene, property FDescription: a property runs past the end of its "
       "data at offset " + Grouped(pumps - 4)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = Body;
    PutU32(damaged.data() + c.At, c.Value);
    EXPECT_EQ(LoadError(damaged), c.Expected) << c.Name;
  }
  // Cut anywhere after the root's first bytes, the body never loads and
  // always says at which offset.
  for (size_t cut = 4; cut < Body.size(); cut += 97) {
    const std::string error = LoadError(std::vector<uint8_t>(Body.begin(), Body.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_NE(error.find(" at offset "), std::string::npos) << cut << ": " << error;
  }
}

// A file may hold anything where a name is: the message shows control
// characters as '?' (a zero once ended it before it said anything).
TEST_F(LoadErrors, NamesFromTheFileAreShownSafely)
{
  TZmStream file;
  file.Write(kProjectMagic, 4);
  WriteText(file, std::string(11, '\0'));
  file.WriteU32(0);  // an End before the record's own start
  std::unique_ptr<TZmHMI> root(NewObject<TZmHMI>());
  std::string error;
  EXPECT_FALSE(LoadProjectFromBytes(*root, file.Buffer(), error));
  EXPECT_EQ(error, "???????????: a record's end lies outside its data at offset 30");
  EXPECT_EQ(ShownName(std::string(200, 'x')), std::string(80, 'x') + "...");
  EXPECT_EQ(ShownName("Pumpen \xC3\xBC\x01"), "Pumpen \xC3\xBC?");
}
