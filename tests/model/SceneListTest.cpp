// The scene collection as the pages use it: list operations, the scene
// choice lists, the ID choices, adding and copying scenes.
#include <gtest/gtest.h>

#include <memory>

#include "base/Texts.h"
#include "model/Project.h"
#include "model/Scenes.h"
#include "model/Shapes.h"

namespace {

// Each test starts from a project that holds two empty scene groups, a and then b, with a text
// lookup in place for the none entries of the choice lists.
class SceneLists : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The none entries of the choice lists carry these texts: 642 in the short list and 2030 in
    // the full one, as the choice test shows. Any other number gives an empty text.
    SetTextLookup([](int n) -> std::string { return n == 642 ? "(none short)" : n == 2030 ? "(none)" : ""; });
    root.reset(NewObject<TZmHMI>());
    a = TZmSceneGroup::Create(root->SceneGroups);
    b = TZmSceneGroup::Create(root->SceneGroups);
  }
  void TearDown() override
  {
    // The project is released before the lookup is removed, the reverse of the order in SetUp.
    root.reset();
    SetTextLookup(nullptr);
  }
  // Sets ID and description straight on the new scene, so nothing here stops two scenes from
  // sharing an ID. The last test checks IsSceneIDUsed before each call.
  TZmScene* Add(TZmSceneGroup* g, int32_t id, const char* description = "")
  {
    TZmScene* s = TZmScene::Create(g);
    s->ID = id;
    s->FDescription = description;
    return s;
  }
  static std::vector<std::string> Texts(const TZmSceneChoiceList& l)
  {
    std::vector<std::string> out;
    for (const auto& e : l.Entries) out.push_back(e.Text);
    return out;
  }
  std::unique_ptr<TZmHMI> root;
  TZmSceneGroup *a = nullptr, *b = nullptr;
};

}  // namespace

TEST_F(SceneLists, ListOperationsKeepOwnersRight)
{
  TZmScene* s1 = Add(a, 1);
  TZmScene* s2 = Add(a, 2);
  TZmScene* s3 = Add(b, 3);
  // IndexOf looks only in the group's own list, so a scene of b gives -1.
  EXPECT_EQ(a->IndexOf(s2), 1);
  EXPECT_EQ(a->IndexOf(s3), -1);
  a->Insert(0, s3);  // joins a, leaves b
  EXPECT_EQ(a->Scenes, (std::vector<TZmScene*>{s3, s1, s2}));
  EXPECT_TRUE(b->Scenes.empty());
  EXPECT_EQ(s3->Owner, a);
  a->Insert(5, s3);  // already listed: stays where it is
  EXPECT_EQ(a->IndexOf(s3), 0);
  a->Remove(s1);
  // Remove clears the scene's Owner, and Add then sets it to b.
  EXPECT_EQ(s1->Owner, nullptr);
  b->Add(s1);
  EXPECT_EQ(b->Scenes, (std::vector<TZmScene*>{s1}));
  delete s1;  // a listed scene leaves its group when destroyed
  EXPECT_TRUE(b->Scenes.empty());

  // The group collection keeps the same rules. After Remove and Insert at 0 the order is a, b
  // again, and a's Owner points back at the collection.
  TZmSceneGroups& groups = *root->SceneGroups;
  groups.Remove(a);
  EXPECT_EQ(groups.Groups, (std::vector<TZmSceneGroup*>{b}));
  groups.Insert(0, a);
  EXPECT_EQ(groups.Groups, (std::vector<TZmSceneGroup*>{a, b}));
  EXPECT_EQ(groups.IndexOf(b), 1);
  EXPECT_EQ(a->Owner, &groups);
}

TEST_F(SceneLists, ChoiceListsInGroupOrderWithTheNoneEntry)
{
  Add(a, 5, "Start");
  Add(a, 230);  // a system scene: only in the full list
  Add(b, 2, "Pumps");
  // The arguments are short list, with the none entry, and the ID to select. Entries run group by
  // group, each as "ID : description", or the ID alone when the description is empty. Selected is
  // 2 because scene 230 is third: none, 5, 230, 2.
  auto full = root->SceneGroups->SceneChoices(false, true, 230);
  EXPECT_EQ(Texts(full), (std::vector<std::string>{"(none)", "5 : Start", "230", "2 : Pumps"}));
  EXPECT_EQ(full.Selected, 2);
  EXPECT_EQ(full.Entries[0].Scene, nullptr);
  EXPECT_EQ(full.Entries[3].Scene, b->Scenes[0]);

  auto brief = root->SceneGroups->SceneChoices(true, true, 0);
  EXPECT_EQ(Texts(brief), (std::vector<std::string>{"(none short)", "5 : Start", "2 : Pumps"}));
  EXPECT_EQ(brief.Selected, 0) << "ID 0 selects the none entry";
  // A system scene's ID in the short list, or an ID no scene has: nothing selected.
  EXPECT_EQ(root->SceneGroups->SceneChoices(true, false, 230).Selected, -1);
  EXPECT_EQ(root->SceneGroups->SceneChoices(false, false, 9).Selected, -1);
  EXPECT_EQ(root->SceneGroups->SceneChoices(true, false, 0).Selected, -1) << "no none entry to select";
  // Without the none entry the short list is "5 : Start", "2 : Pumps", so ID 2 is index 1.
  EXPECT_EQ(root->SceneGroups->SceneChoices(true, false, 2).Selected, 1);
}

TEST_F(SceneLists, IdChoicesOfferTheOwnIdThenEveryFreeOne)
{
  Add(a, 1);
  Add(a, 2);
  TZmScene* five = Add(b, 5);
  // IDs run from 1 to 255. With 1, 2 and 5 in use, 252 are free, and the scene's own ID in front
  // makes 253.
  std::vector<int32_t> ids = root->SceneGroups->IdChoices(five);
  ASSERT_EQ(ids.size(), 253u);
  EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 5), (std::vector<int32_t>{5, 3, 4, 6, 7}));
  EXPECT_EQ(ids.back(), 255);
}

TEST_F(SceneLists, AddingAndCopyingTakeTheNextFreeIdAfterTheGroupsLastScene)
{
  EXPECT_EQ(a->AddScene()->ID, 1) << "an empty group starts at 1";
  Add(a, 255);
  EXPECT_EQ(a->AddScene()->ID, 2) << "after 255 comes 1 (taken), then 2";

  TZmScene* source = Add(b, 40, "Pumps");
  source->JumpSceneID = 1;
  source->DelayJumpScene = 5;
  CreateComponent<TZmRect>(source->ComponentGroup)->Rect = {1, 2, 30, 40};
  // The copy's ID follows the group's last scene, here the source with 40, so it is 41. The copy
  // is appended to b with the description, the jump settings and its own copies of the objects.
  TZmScene* copy = b->CopyScene(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ID, 41);
  EXPECT_EQ(copy->Owner, b);
  EXPECT_EQ(b->Scenes.back(), copy);
  EXPECT_EQ(copy->FDescription, "Pumps");
  EXPECT_EQ(copy->JumpSceneID, 1u);
  EXPECT_EQ(copy->DelayJumpScene, 5u);
  ASSERT_EQ(copy->ComponentGroup->Count(), 1u);
  EXPECT_NE(copy->ComponentGroup->Item(0), source->ComponentGroup->Item(0)) << "objects are copies";
  EXPECT_EQ(copy->ComponentGroup->Item(0)->Rect, (TZmRectValue{1, 2, 30, 40}));
  EXPECT_EQ(copy->ComponentGroup->Scene, copy);

  // Every ID taken: nothing is added, and no two scenes ever share an ID.
  for (int32_t id = 1; id <= 255; ++id)
    if (!root->SceneGroups->IsSceneIDUsed(id)) Add(a, id);
  // Taken once every ID from 1 to 255 is in use, so neither call below can add a scene.
  const size_t scenes = root->SceneGroups->SceneCount();
  EXPECT_EQ(a->AddScene(), nullptr);
  EXPECT_EQ(b->CopyScene(source), nullptr);
  EXPECT_EQ(root->SceneGroups->SceneCount(), scenes);
}
