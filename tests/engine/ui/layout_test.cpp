/*
 * Checks where the horizontal, vertical and grid layout groups put their children, and which
 * changes make a later pass place them again. A table of cases fills a group with misplaced
 * children, runs UpdateLayouts once and compares the resulting rectangles with the expected ones.
 * The dirtiness tests start from a row that is already laid out, change something and look at the
 * positions around the next UpdateLayouts call. The last test nests groups to show that a single
 * pass carries sizes from the outermost object to the innermost children.
 */
#include "engine/ui/layout.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ui_test::PlaceAt;
using ui_test::Screen;

// Every laid-out child's rectangle relative to the group's top-left corner.
std::vector<Rect> ChildRects(const GameObject& group) {
    const Rect origin = group.transform().WorldRect();
    std::vector<Rect> out;
    // Inactive children and those that ignore the layout are listed too, so an index into the
    // result is a sibling index, not a slot in the layout.
    for (const auto& child : group.children()) {
        const Rect r = child->transform().WorldRect();
        out.push_back({r.x - origin.x, r.y - origin.y, r.width, r.height});
    }
    return out;
}

struct LayoutCase {
    const char* name;
    Vec2 groupSize;
    // One child is created per entry, in this order. The grid cases pass 1 x 1 because the cell
    // size replaces the child's own size.
    std::vector<Vec2> childSizes;
    // Runs after the children exist, so the new component has to pick up children that were there
    // before it.
    std::function<void(GameObject&)> addGroup;
    // In sibling order, measured from the group's top-left corner with y growing downwards; there
    // must be one entry per child.
    std::vector<Rect> expected;
};

class LayoutGroupTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutGroupTest, PlacesChildren) {
    const LayoutCase& c = GetParam();
    Scene scene;
    GameObject& root = Screen(scene, "Root");
    GameObject& group = root.CreateChild("Group");
    // The group is kept away from its parent's corner, so that mixing up local and screen
    // positions shows as an error of 100 or 200.
    PlaceAt(group, {100, 200, c.groupSize.x, c.groupSize.y});
    for (std::size_t i = 0; i < c.childSizes.size(); ++i) {
        GameObject& child = group.CreateChild("C" + std::to_string(i));
        // Children start anywhere, with any pivot: the layout decides where they go.
        child.transform().pivot({0.5f, 0.5f});
        child.transform().anchoredPosition({999, -999});
        child.transform().size(c.childSizes[i]);
    }
    c.addGroup(group);
    UpdateLayouts(scene);
    const std::vector<Rect> rects = ChildRects(group);
    // A mismatch ends the test here, which keeps the loop below from indexing past the end of the
    // shorter list.
    ASSERT_EQ(rects.size(), c.expected.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The tolerance is needed for widths that are thirds, such as 123.3333.
        EXPECT_NEAR(rects[i].x, c.expected[i].x, 1e-3) << "child " << i;
        EXPECT_NEAR(rects[i].y, c.expected[i].y, 1e-3) << "child " << i;
        EXPECT_NEAR(rects[i].width, c.expected[i].width, 1e-3) << "child " << i;
        EXPECT_NEAR(rects[i].height, c.expected[i].height, 1e-3) << "child " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutGroupTest,
    ::testing::Values(
        LayoutCase{"HorizontalWithPaddingAndSpacing",
                   {400, 100},
                   {{50, 20}, {80, 40}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<HorizontalLayoutGroup>();
                       l.spacing(10);
                       // The order is left, right, top, bottom: the row starts at x 5 and y 7, and
                       // the second child at 5 + 50 + 10 = 65.
                       l.padding({5, 0, 7, 0});
                   },
                   {{5, 7, 50, 20}, {65, 7, 80, 40}}},
        LayoutCase{"HorizontalCentredBlockAndCrossAxis",
                   {400, 100},
                   {{50, 20}, {80, 40}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<HorizontalLayoutGroup>();
                       l.spacing(10);
                       l.childAlignment(TextAnchor::MiddleCenter);
                   },
                   // block of 140 centred in 400; each child centred in 100
                   {{130, 40, 50, 20}, {190, 30, 80, 40}}},
        LayoutCase{"HorizontalRightAligned",
                   {400, 100},
                   {{50, 20}, {80, 40}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<HorizontalLayoutGroup>();
                       // The block is 50 + 80 = 130 wide and starts at 400 - 130 = 270. Each child
                       // rests on the bottom edge by its own height: 100 - 20 = 80 and 100 - 40 =
                       // 60.
                       l.childAlignment(TextAnchor::LowerRight);
                   },
                   {{270, 80, 50, 20}, {320, 60, 80, 40}}},
        LayoutCase{"HorizontalControlsBothSizes",
                   {400, 100},
                   {{50, 20}, {80, 40}, {10, 10}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<HorizontalLayoutGroup>();
                       l.spacing(5);
                       // Padding takes 20 from both dimensions before the width is shared out. The
                       // second child then starts at 10 + 123.333 + 5 = 138.333.
                       l.padding({10, 10, 10, 10});
                       l.childControlWidth(true);
                       l.childControlHeight(true);
                   },
                   // (380 - 2 * 5) / 3 = 123.333 each, full 80 height
                   {{10, 10, 123.3333f, 80},
                    {138.3333f, 10, 123.3333f, 80},
                    {266.6667f, 10, 123.3333f, 80}}},
        LayoutCase{"VerticalWithSpacingAndControlledWidth",
                   {200, 500},
                   {{50, 30}, {80, 60}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<VerticalLayoutGroup>();
                       l.spacing(12);
                       l.padding({4, 6, 8, 0});
                       // Both children get 200 - 4 - 6 = 190 in width but keep their own heights,
                       // so the second starts at 8 + 30 + 12 = 50.
                       l.childControlWidth(true);
                   },
                   {{4, 8, 190, 30}, {4, 50, 190, 60}}},
        LayoutCase{"VerticalBottomCentred",
                   {200, 500},
                   {{50, 30}, {80, 60}},
                   [](GameObject& g) {
                       // The column is 30 + 60 = 90 high and starts at 500 - 90 = 410. Each child
                       // is centred by its own width: (200 - 50) / 2 = 75 and (200 - 80) / 2 = 60.
                       g.AddComponent<VerticalLayoutGroup>().childAlignment(
                           TextAnchor::LowerCenter);
                   },
                   {{75, 410, 50, 30}, {60, 440, 80, 60}}},
        LayoutCase{"GridFixedColumnsFromUpperLeft",
                   {500, 500},
                   {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<GridLayoutGroup>();
                       l.cellSize({100, 50});
                       l.spacing({10, 5});
                       l.constraint(GridLayoutGroup::Constraint::FixedColumnCount);
                       // Four columns would fit in 500, but the constraint holds the grid to two,
                       // so the fifth child opens a third row at y 2 * (50 + 5) = 110.
                       l.constraintCount(2);
                   },
                   {{0, 0, 100, 50},
                    {110, 0, 100, 50},
                    {0, 55, 100, 50},
                    {110, 55, 100, 50},
                    {0, 110, 100, 50}}},
        LayoutCase{
            "GridFlexibleCentredFromLowerRight",
            {350, 300},
            {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
            [](GameObject& g) {
                auto& l = g.AddComponent<GridLayoutGroup>();
                l.cellSize({100, 100});
                l.spacing({10, 10});
                // The first child takes the lower right cell; rows fill leftwards and then stack
                // upwards. The margins are 15 and 45, which puts the first child at 15 + 2 * 110 =
                // 235 and 45 + 110 = 155, and the fourth above it at y 45.
                l.startCorner(GridLayoutGroup::Corner::LowerRight);
                l.childAlignment(TextAnchor::MiddleCenter);
            },
            // 3 columns fit (320 <= 350), 2 rows used: a 320 x 210 block, centred
            {{235, 155, 100, 100}, {125, 155, 100, 100}, {15, 155, 100, 100}, {235, 45, 100, 100}}},
        LayoutCase{"GridVerticalAxisFixedRows",
                   {500, 500},
                   {{1, 1}, {1, 1}, {1, 1}},
                   [](GameObject& g) {
                       auto& l = g.AddComponent<GridLayoutGroup>();
                       l.cellSize({40, 40});
                       // Columns fill before rows: the first two children go to y 30 and 70, and
                       // the third starts a new column at x 20 + 40 = 60.
                       l.startAxis(GridLayoutGroup::Axis::Vertical);
                       l.constraint(GridLayoutGroup::Constraint::FixedRowCount);
                       l.constraintCount(2);
                       l.padding({20, 0, 30, 0});
                   },
                   {{20, 30, 40, 40}, {20, 70, 40, 40}, {60, 30, 40, 40}}}),
    ui_test::CaseName);

class LayoutDirtinessTest : public ::testing::Test {
  protected:
    Scene scene;
    // Members are initialised in declaration order, so the scene has to stay above the root, and
    // the root above the group.
    GameObject& root = Screen(scene, "Root");
    GameObject& group = root.CreateChild("Group");
    HorizontalLayoutGroup* layout = nullptr;

    void SetUp() override {
        PlaceAt(group, {0, 0, 600, 100});
        layout = &group.AddComponent<HorizontalLayoutGroup>();
        for (int i = 0; i < 3; ++i) {
            group.CreateChild("C" + std::to_string(i)).transform().size({50, 50});
        }
        // This first pass settles the row at x 0, 50 and 100, so each test sees only the effect of
        // its own changes.
        UpdateLayouts(scene);
    }
    // Takes a sibling index, so reordering the children changes which one a number means.
    float XOf(int i) const { return ChildRects(group)[static_cast<std::size_t>(i)].x; }
};

TEST_F(LayoutDirtinessTest, HandPlacedChildStaysUntilSomethingChanges) {
    // The position is that of the pivot, here the centre of a child 50 wide, so the left edge
    // lands at 300 - 25 = 275.
    group.child(1).transform().anchoredPosition({300, 25});
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 275) << "a steady layout does not run again";

    // Resizing one child places the whole row again, which overwrites the position set by hand on
    // its neighbour.
    group.child(0).transform().size({70, 50});
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 70) << "a child's size change lays the row out again";
}

TEST_F(LayoutDirtinessTest, ActivationAndNewChildrenRelayout) {
    group.child(0).SetActive(false);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 0);
    EXPECT_FLOAT_EQ(XOf(2), 50);

    group.CreateChild("First").transform().size({30, 50});
    // The new child was appended at index 3. Moving it to the front shifts the inactive child to
    // index 1 and the first visible old one to index 2, directly after the new 30 wide child.
    group.child(3).SetAsFirstSibling();
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(ChildRects(group)[0].x, 0);
    EXPECT_FLOAT_EQ(XOf(2), 30);
}

TEST_F(LayoutDirtinessTest, SettingsChangeAndIgnoredChildren) {
    // The third child follows two children and two gaps: 2 * (50 + 10) = 120.
    layout->spacing(10);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(2), 120);

    // The component makes its child ignore the layout as soon as it is added, with no switch set.
    group.child(0).AddComponent<LayoutElement>();
    group.child(0).transform().anchoredPosition({500, 25});
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 0) << "an ignored child leaves its slot";
    EXPECT_FLOAT_EQ(XOf(0), 475) << "and keeps its own place";
}

TEST_F(LayoutDirtinessTest, InactiveGroupDoesNotRun) {
    group.SetActive(false);
    // A size changed while the group is inactive must not be lost: the next pass skips the group,
    // and the first one after reactivation applies the change.
    group.child(0).transform().size({200, 50});
    UpdateLayouts(scene);
    group.SetActive(true);
    // No pass has run since the group came back, so the old position still stands.
    EXPECT_FLOAT_EQ(XOf(1), 50);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 200);
}

TEST_F(LayoutDirtinessTest, TheLayoutElementsSwitchesLayOutAgain) {
    LayoutElement& element = group.child(0).AddComponent<LayoutElement>();
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 0) << "an ignored child leaves its slot";
    element.ignoreLayout(false);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 50) << "and takes it again when it no longer ignores the layout";
    element.ignoreLayout(true);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 0);
    // ignoreLayout is still true here; disabling the component is enough to give the child its
    // slot back.
    element.enabled(false);
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(XOf(1), 50) << "a disabled element ignores nothing";
}

// The group learns of its own size from its ancestors too: a stretched row inside a holder whose
// size changes, and a column inside it that the row sizes, all in one pass.
TEST(LayoutNesting, SizesFromAncestorsAndOuterGroupsReachInnerGroups) {
    Scene scene;
    GameObject& root = Screen(scene, "Root");
    GameObject& holder = root.CreateChild("Holder");
    PlaceAt(holder, {0, 0, 600, 200});
    GameObject& row = holder.CreateChild("Row");
    row.transform().Stretch();
    auto& rowLayout = row.AddComponent<HorizontalLayoutGroup>();
    // The row splits its 600 width between Left and Column, and the column splits its 200 height
    // between Top and Bottom. This comes out in one pass only if the row is handled before the
    // column.
    rowLayout.childControlWidth(true);
    rowLayout.childControlHeight(true);
    GameObject& left = row.CreateChild("Left");
    GameObject& column = row.CreateChild("Column");
    auto& columnLayout = column.AddComponent<VerticalLayoutGroup>();
    columnLayout.childControlWidth(true);
    columnLayout.childControlHeight(true);
    column.CreateChild("Top");
    column.CreateChild("Bottom");
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(left.transform().RectSize().x, 300);
    EXPECT_FLOAT_EQ(ChildRects(column)[1].y, 100);
    EXPECT_FLOAT_EQ(ChildRects(column)[1].width, 300);

    // Only the holder is touched, so both groups have to notice a size that changed above them.
    // Halving 800 x 400 gives the 400 and 200 below.
    holder.transform().size({800, 400});
    UpdateLayouts(scene);
    EXPECT_FLOAT_EQ(left.transform().RectSize().x, 400) << "the row follows its holder";
    EXPECT_FLOAT_EQ(ChildRects(column)[1].y, 200) << "the column follows the row's sizing";
    EXPECT_FLOAT_EQ(ChildRects(column)[1].width, 400);
}

}  // namespace
}  // namespace engine
