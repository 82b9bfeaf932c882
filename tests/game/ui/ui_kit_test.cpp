#include "game/ui/ui_kit.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "engine/resources/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace wumble {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// A headless runtime on the virtual clock with a screen-sized canvas, tapped and dragged through
// the pointer as the console does.
class KitTest : public ::testing::Test {
  protected:
    KitTest() {
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        screen_ = &runtime_->scene().CreateObject("Screen");
        auto& t = screen_->transform();
        t.anchors({0, 0}, {0, 0});
        t.pivot({0, 0});
        t.size({720, 1280});
        screen_->AddComponent<engine::Canvas>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    void Tap(Vec2 at) {
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }
    void Drag(Vec2 from, Vec2 to) {
        runtime_->ScriptPointerDown(from);
        Frames(1);
        constexpr int kSteps = 8;
        for (int k = 1; k <= kSteps; ++k) {
            const float f = static_cast<float>(k) / kSteps;
            runtime_->ScriptPointerMove(
                {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            Frames(1);
        }
        runtime_->ScriptPointerUp(to);
        Frames(1);
    }

    std::unique_ptr<engine::Runtime> runtime_;
    GameObject* screen_ = nullptr;
};

// Counts the clicks it hears.
class Counter : public engine::Component {
  public:
    void OnCountClick() { ++clicks; }
    int clicks = 0;
};

// A screen's root fills the interface of the runtime that draws it (the default design size in a
// scene of no runtime) and draws at its own order.
TEST(ScreenRoot, CoversTheDesignSizeAndDrawsAtItsOrder) {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    options.designSize = {600, 1000};
    engine::Runtime runtime(options);
    GameObject& root = ui::AddScreenRoot(runtime.scene(), "ShopPage", 42);
    EXPECT_EQ(runtime.scene().Find("ShopPage"), &root);
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(root.transform().WorldRect(), (engine::Rect{0, 0, 600, 1000}));
    ASSERT_NE(root.GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(root.GetComponent<engine::Canvas>()->sortingOrder(), 42);

    engine::Scene loose;
    GameObject& alone = ui::AddScreenRoot(loose, "Alone", -3);
    EXPECT_EQ(alone.transform().WorldRect(), (engine::Rect{0, 0, 720, 1280}));
    EXPECT_EQ(alone.GetComponent<engine::Canvas>()->sortingOrder(), -3);
}

TEST_F(KitTest, AButtonKeepsItsListenerAfterItsBuilderReturned) {
    GameObject& owner = screen_->CreateChild("Owner");
    auto& counter = owner.AddComponent<Counter>();
    GameObject& bound = screen_->CreateChild("CountButton", {0, 0}, {100, 100}, {120, 80});
    ui::AddImage(bound, "");
    ui::AddButton<&Counter::OnCountClick>(bound, counter);
    int plain = 0;
    GameObject& free = screen_->CreateChild("Plain", {0, 0}, {300, 100}, {120, 80});
    ui::AddImage(free, "");
    ui::AddButton(free, [&plain] { ++plain; });
    Frames(1);

    Tap({100, 100});
    Tap({300, 100});
    Tap({300, 100});
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(plain, 2);

    // Bound to a component: once it is gone the button calls nothing.
    engine::Destroy(owner);
    Frames(1);
    Tap({100, 100});
    EXPECT_EQ(bound.GetComponent<engine::Button>()->onClick.listenerCount(), 1u);
    EXPECT_EQ(plain, 2);
}

TEST_F(KitTest, AToggleKeepsItsListenerAndShowsItsCheckMark) {
    GameObject& object = screen_->CreateChild("musicToggle", {0, 0}, {100, 300}, {120, 80});
    ui::AddImage(object, "");
    engine::Image& mark = ui::AddImage(ui::Fill(object, "Checkmark"), "", {.hits = false});
    std::vector<bool> heard;
    engine::Toggle& toggle =
        ui::AddToggle(object, &mark, [&heard](bool on) { heard.push_back(on); });
    Frames(1);
    EXPECT_FALSE(mark.enabled());
    Tap({100, 300});
    Tap({100, 300});
    Tap({100, 300});
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.enabled());
}

TEST_F(KitTest, AnImageShowsItsSpriteItsColourOrAStandIn) {
    auto bitmap = std::make_shared<engine::Bitmap>(4, 4);
    engine::Resources::Instance().RegisterSprite(
        "Tests/Kit/Picture", engine::Sprite::Whole(bitmap, "Tests/Kit/Picture"));
    const Color tint{1, 1, 1, 0.5f};
    struct Case {
        const char* name;
        const char* sprite;
        ui::ImageLook look;
        bool hasSprite;
        Color color;
        engine::Image::Type type;
    };
    const Case cases[] = {
        {"found", "Tests/Kit/Picture", {.color = tint}, true, tint, engine::Image::Type::Simple},
        {"found, sliced",
         "Tests/Kit/Picture",
         {.sliced = true},
         true,
         Color::White(),
         engine::Image::Type::Sliced},
        {"no sprite asked", "", {.color = tint}, false, tint, engine::Image::Type::Simple},
        {"missing",
         "Tests/Kit/None",
         {.color = tint},
         false,
         Color::Hex(0x8a7f70, 0.5f),
         engine::Image::Type::Simple},
        {"missing, own stand-in",
         "Tests/Kit/None",
         {.missing = Color::Hex(0x4aa3df)},
         false,
         Color::Hex(0x4aa3df),
         engine::Image::Type::Simple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Image& image = ui::AddImage(screen_->CreateChild(c.name), c.sprite, c.look);
        EXPECT_EQ(image.sprite().has_value(), c.hasSprite);
        EXPECT_EQ(image.color(), c.color);
        EXPECT_EQ(image.type(), c.type);
    }
}

// A page's own rows: each made from its template under the list, named by its key, as wide as
// the list and as tall as asked whatever the template's size and scale; ended at once out of the
// layout and gone after the frame, the list of them emptied.
TEST_F(KitTest, APagesOwnRowsAreNamedByKeySizedToTheListAndEndOutOfTheLayoutAtOnce) {
    runtime_->scene().RegisterTemplate("TaskItem", [](GameObject& root) {
        root.transform().size({10, 10});
        root.transform().localScale({3, 3});
        root.AddComponent<Counter>();
    });
    GameObject& list = screen_->CreateChild("Content", {0, 0}, {0, 0}, {400, 600});
    std::vector<engine::WeakRef<Counter>> rows;
    std::vector<GameObject*> made;
    for (const std::int32_t key : {6, 2}) {
        GameObject* row = ui::InstantiateRow(list, "TaskItem", key, 150);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->name(), "TaskItem_" + std::to_string(key));
        EXPECT_EQ(row->parent(), &list);
        EXPECT_FLOAT_EQ(row->transform().RectSize().x, 400.0f);
        EXPECT_FLOAT_EQ(row->transform().RectSize().y, 150.0f);
        EXPECT_FLOAT_EQ(row->transform().localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(row->transform().localScale().y, 1.0f);
        rows.emplace_back(row->GetComponent<Counter>());
        made.push_back(row);
    }
    EXPECT_EQ(ui::InstantiateRow(list, "NoSuchRow", 1, 150), nullptr);
    EXPECT_EQ(list.childCount(), 2u);

    ui::DestroyRows(rows);
    EXPECT_TRUE(rows.empty());
    for (const GameObject* row : made) {
        EXPECT_FALSE(row->activeSelf()) << row->name();
    }
    Frames(1);
    EXPECT_EQ(list.childCount(), 0u);
}

// The helpers of a part held in a field act on it while it is there and do nothing once it is
// gone.
TEST_F(KitTest, AFieldsPartIsShownAndWrittenWhileItIsThere) {
    GameObject& part = screen_->CreateChild("panel");
    engine::WeakObject panel(&part);
    engine::WeakRef<engine::Text> label(&ui::AddText(part, "", {}));
    ui::SetShown(panel, false);
    EXPECT_FALSE(part.activeSelf());
    EXPECT_FALSE(ui::IsShown(panel));
    ui::SetShown(panel, true);
    EXPECT_TRUE(ui::IsShown(panel));
    ui::SetText(label, "12/30");
    EXPECT_EQ(label.get()->text(), "12/30");

    engine::Destroy(part);
    Frames(1);
    EXPECT_FALSE(ui::IsShown(panel));
    ui::SetShown(panel, true);
    ui::SetText(label, "gone");
}

// A progress shows on the bar as its share of the target, kept within empty and full, and as
// "progress/target" on its text.
TEST_F(KitTest, AProgressFillsItsShareOfTheTargetAndReadsProgressOverTarget) {
    GameObject& bar = screen_->CreateChild("progressFill");
    engine::WeakRef<engine::Image> fill(&ui::AddImage(bar, ""));
    engine::WeakRef<engine::Text> text(&ui::AddText(screen_->CreateChild("progressText"), "", {}));
    struct Case {
        std::int32_t progress;
        std::int32_t target;
        float fill;
        const char* text;
    };
    const Case cases[] = {
        {12, 30, 0.4f, "12/30"}, {0, 30, 0.0f, "0/30"}, {45, 30, 1.0f, "45/30"},
        {-3, 30, 0.0f, "-3/30"}, {5, 0, 1.0f, "5/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::ShowProgress(fill, text, c.progress, c.target);
        EXPECT_FLOAT_EQ(fill.get()->fillAmount(), c.fill);
        EXPECT_EQ(text.get()->text(), c.text);
    }
    engine::Destroy(bar);
    Frames(1);
    ui::ShowProgress(fill, text, 1, 2);
    EXPECT_EQ(text.get()->text(), "1/2");
}

// A list of 10 rows of 60 in a viewport of 300, 10 apart; each row is a button that records
// its key.
class ScrollListTest : public KitTest {
  protected:
    ScrollListTest() {
        list_ = &ui::AddScrollList(*screen_, "TaskList", {0, 0}, {360, 400}, {400, 300}, "TaskItem",
                                   60, 10, [this](GameObject& row, std::int32_t key) {
                                       ++built;
                                       ui::AddImage(row, "");
                                       ui::AddButton(row, [this, key] { tapped.push_back(key); });
                                   });
    }
    void Show(const std::vector<std::int32_t>& keys) {
        list_->Show(keys);
        Frames(2);
    }
    GameObject& Row(std::int32_t key) {
        GameObject* row = list_->Row(key);
        EXPECT_NE(row, nullptr) << key;
        return *row;
    }

    ui::ScrollList* list_ = nullptr;
    int built = 0;
    std::vector<std::int32_t> tapped;
};

TEST_F(ScrollListTest, RowsAreNamedByKeyAndStackedFromTheTop) {
    Show({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    GameObject& content = *list_->content.get();
    EXPECT_FLOAT_EQ(content.transform().RectSize().y, 10 * 60 + 9 * 10);
    ASSERT_EQ(content.childCount(), 10u);
    for (std::int32_t key = 1; key <= 10; ++key) {
        GameObject& row = Row(key);
        EXPECT_EQ(row.name(), "TaskItem_" + std::to_string(key));
        const engine::Rect r = row.transform().WorldRect();
        EXPECT_FLOAT_EQ(r.y, 250.0f + static_cast<float>(key - 1) * 70.0f) << key;
        EXPECT_FLOAT_EQ(r.width, 400.0f);
        EXPECT_FLOAT_EQ(r.height, 60.0f);
    }
    // The viewport clips: the fifth row is half out of sight, the tap lands on the fourth.
    Tap({360, 250 + 3 * 70 + 30});
    Tap({360, 545});  // below the viewport's bottom (550) only the fifth row's clipped part
    EXPECT_EQ(tapped, (std::vector<std::int32_t>{4, 5}));
    Tap({360, 600});  // outside the list: nothing
    EXPECT_EQ(tapped.size(), 2u);
}

TEST_F(ScrollListTest, ShowingNewKeysKeepsKnownRowsBuildsNewOnesAndDropsTheRest) {
    Show({1, 2, 3, 4});
    GameObject* three = &Row(3);
    GameObject* one = &Row(1);
    Show({3, 1, 11, 3});
    EXPECT_EQ(list_->keys(), (std::vector<std::int32_t>{3, 1, 11}));
    EXPECT_EQ(&Row(3), three);
    EXPECT_EQ(&Row(1), one);
    EXPECT_EQ(built, 5);
    EXPECT_EQ(list_->Row(2), nullptr);
    EXPECT_EQ(list_->content.get()->childCount(), 3u);
    EXPECT_FLOAT_EQ(Row(3).transform().WorldRect().y, 250.0f);
    EXPECT_FLOAT_EQ(Row(11).transform().WorldRect().y, 250.0f + 140.0f);
    Tap(Row(1).transform().WorldCenter());
    EXPECT_EQ(tapped, (std::vector<std::int32_t>{1}));
}

TEST_F(ScrollListTest, ADragScrollsTheRowsUnderThePointerAndStopsAtTheEnd) {
    Show({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Without gliding, so that the rows stop where the finger left them.
    list_->scrollRect.get()->inertia(false);
    // Up by 140: rows 3 and on move into the places of rows 1 and on.
    Drag({360, 500}, {360, 360});
    const float top = Row(3).transform().WorldRect().y;
    EXPECT_NEAR(top, 250.0f, 1.0f);
    Tap({360, 280});
    EXPECT_EQ(tapped, (std::vector<std::int32_t>{3}));
    // Far beyond the end: the last row's bottom stays on the viewport's bottom.
    Drag({360, 540}, {360, -1500});
    Frames(120);
    EXPECT_NEAR(Row(10).transform().WorldRect().y + 60.0f, 550.0f, 1.0f);
    // Fewer rows than before: the list is clamped into the shorter content.
    Show({1, 2});
    Frames(1);
    EXPECT_NEAR(Row(1).transform().WorldRect().y, 250.0f, 1.0f);
}

}  // namespace
}  // namespace wumble
