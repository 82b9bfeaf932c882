/*
 * Builds small scenes, turns them into a DrawList and checks the commands that come out. Most
 * checks go in two steps: Describe flattens the list to strings so that one assertion fixes order
 * and identity, then a command is picked by its index to check its fields. The fixture keeps one
 * scene, one list and one renderer for a whole test, so calling Build again after changing the
 * scene checks what that same renderer makes of the next frame. Indexes count clips and texts as
 * well as images, so inserting an object in a scene shifts the ones after it. The geometry cases
 * use a scene of their own and BuildDrawList instead.
 */
#include "engine/ui/ui_renderer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ui_test::Box;
using ui_test::PlaceAt;
using ui_test::Screen;

// One line per command, naming images by the red channel of their tint (r = id / 100) and texts
// by their string, so that order and identity read at a glance.
std::vector<std::string> Describe(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawCommand& command : list.commands()) {
        if (const auto* image = std::get_if<DrawImage>(&command)) {
            // Adding a half before the cast rounds to the nearest id. A channel that comes out as
            // 28.999 after the multiplication still reads as 29, where a bare cast would give 28.
            out.push_back("image " + std::to_string(static_cast<int>(image->tint.r * 100 + 0.5f)));
        } else if (const auto* text = std::get_if<DrawText>(&command)) {
            out.push_back("text " + text->text);
        } else if (std::holds_alternative<PushClip>(command)) {
            out.push_back("push");
        } else {
            // Whatever is not an image, a text or a push ends up here, so a further kind of
            // command would need a branch of its own to be told from a pop.
            out.push_back("pop");
        }
    }
    return out;
}

// An image whose tint's red channel identifies it.
Image& Tagged(GameObject& parent, const std::string& name, int id, const Rect& r) {
    GameObject& o = Box(parent, name, r);
    // Box has just added the Image, so the lookup cannot come back null.
    Image& image = *o.GetComponent<Image>();
    // Alpha stays 1, so the alpha of the drawn tint is exactly the product of the group alphas
    // above the image.
    image.color({static_cast<float>(id) / 100.0f, 1, 1, 1});
    return image;
}

// The index counts every command in the list, not just the images. std::get throws when the
// command there is of another kind, so a call also checks that an image stands at that place.
const DrawImage& ImageAt(const DrawList& list, std::size_t index) {
    EXPECT_LT(index, list.size());
    return std::get<DrawImage>(list.commands()[index]);
}

class UiRendererTest : public ::testing::Test {
  protected:
    Scene scene;
    DrawList list;
    UiRenderer renderer;

    // Clearing first makes the list hold one frame, so indexes start at 0 again. The renderer
    // itself is kept between calls.
    void Build() {
        list.Clear();
        renderer.Build(scene, list);
    }

    // A masked view holding a popup that sorts itself at 5 (image 10) above the view's own image
    // (20), and a hud layer at 2 (image 30).
    struct NestedLayers {
        GameObject& view;
        Canvas& popup;
        Canvas& hud;
    };
    // The popup is created before InView, so plain tree order would put image 10 ahead of image
    // 20. By layer the order is 20 (no canvas of its own), 30 (order 2), 10 (order 5), which lets
    // a test tell sorting from tree order.
    NestedLayers BuildNestedLayers() {
        GameObject& game = Screen(scene, "Game");
        GameObject& view = game.CreateChild("View");
        PlaceAt(view, {0, 0, 300, 300});
        view.AddComponent<RectMask>();
        GameObject& popup = view.CreateChild("Popup");
        popup.transform().Stretch();
        Canvas& popupCanvas = popup.AddComponent<Canvas>();
        // The popup's canvas is nested under a root that has none. It is told to sort by itself,
        // while the hud's canvas, sitting on a root, just gets an order.
        popupCanvas.overrideSorting(true);
        popupCanvas.sortingOrder(5);
        Tagged(popup, "InPopup", 10, {0, 0, 10, 10});
        Tagged(view, "InView", 20, {0, 0, 10, 10});
        GameObject& hud = Screen(scene, "Hud");
        Canvas& hudCanvas = hud.AddComponent<Canvas>();
        hudCanvas.sortingOrder(2);
        Tagged(hud, "InHud", 30, {0, 0, 10, 10});
        return {view, popupCanvas, hudCanvas};
    }
};

// One scene that mixes most features, with the expected list written out by hand. The dialog is
// created first but has sorting order 1, so its image 90 must come last, after everything under
// Game, which has no Canvas.
TEST_F(UiRendererTest, SmallSceneInDrawOrderWithGroupsMasksAndFills) {
    GameObject& dialog = Screen(scene, "Dialog");
    dialog.AddComponent<Canvas>().sortingOrder(1);
    Tagged(dialog, "OnTop", 90, {0, 0, 100, 100});

    GameObject& game = Screen(scene, "Game");
    Image& back = Tagged(game, "Back", 10, {0, 0, 720, 1280});
    back.type(Image::Type::Filled);
    back.fillMethod(FillMethod::Radial360);
    back.fillOrigin(FillOrigin::Top);
    back.fillClockwise(false);
    back.fillAmount(0.3f);

    GameObject& panel = game.CreateChild("Panel");
    panel.transform().Stretch();
    panel.AddComponent<CanvasGroup>().alpha(0.5f);
    GameObject& labelObject = panel.CreateChild("Label");
    PlaceAt(labelObject, {20, 30, 200, 40});
    Text& label = labelObject.AddComponent<Text>();
    label.text("Lv.1");
    label.color({1, 1, 1, 0.8f});
    label.alignment(TextAnchor::MiddleRight);
    label.bold(true);

    // Two ways of hiding an image: an inactive object and a disabled component. Neither 20 nor 30
    // may show up in the list.
    Tagged(game, "Hidden", 20, {0, 0, 10, 10}).gameObject().SetActive(false);
    Tagged(game, "Off", 30, {0, 0, 10, 10}).enabled(false);

    GameObject& view = game.CreateChild("View");
    PlaceAt(view, {100, 200, 300, 150});
    view.AddComponent<RectMask>();
    Tagged(view, "Inside", 40, {0, 0, 50, 50});

    Image& turned = Tagged(game, "Turned", 50, {0, 0, 100, 20});
    // The rotation is what makes this image carry a transform, in contrast to Back, which is not
    // turned.
    turned.transform().rotation(90);

    Build();
    // Siblings come out in the order they were created, and the mask's push and pop enclose just
    // the view's child, so image 50 is drawn unclipped.
    EXPECT_THAT(Describe(list), ElementsAre("image 10", "text Lv.1", "push", "image 40", "pop",
                                            "image 50", "image 90"));

    const DrawImage& b = ImageAt(list, 0);
    EXPECT_EQ(b.fill, FillMethod::Radial360);
    EXPECT_EQ(b.fillOrigin, FillOrigin::Top);
    EXPECT_FALSE(b.fillClockwise);
    EXPECT_FLOAT_EQ(b.fillAmount, 0.3f);
    EXPECT_EQ(b.rect, (Rect{0, 0, 720, 1280}));
    // Without rotation the rectangle is already in world coordinates and no transform is attached.
    EXPECT_FALSE(b.transform.has_value());

    const auto& t = std::get<DrawText>(list.commands()[1]);
    // 0.8 from the label times 0.5 from the panel's group gives 0.4.
    EXPECT_FLOAT_EQ(t.color.a, 0.4f) << "text alpha times the group's";
    EXPECT_EQ(t.rect, (Rect{20, 30, 200, 40}));
    EXPECT_EQ(t.hAlign, HAlign::Right);
    // MiddleRight is split into a horizontal and a vertical alignment.
    EXPECT_EQ(t.vAlign, VAlign::Middle);
    EXPECT_TRUE(t.bold);
    // The test never sets an overflow mode, so this pins down that a Text wraps by default.
    EXPECT_TRUE(t.wrap);

    EXPECT_EQ(std::get<PushClip>(list.commands()[2]).rect, (Rect{100, 200, 300, 150}));
    // The child sits at (0, 0) in a view placed at (100, 200). Its rectangle is given in world
    // coordinates, not relative to the clip.
    EXPECT_EQ(ImageAt(list, 3).rect, (Rect{100, 200, 50, 50}));

    const DrawImage& r = ImageAt(list, 5);
    ASSERT_TRUE(r.transform.has_value()) << "a rotated object hands over its transform";
    // For a turned object the rectangle is local, starting at (0, 0), and the transform does the
    // placing.
    EXPECT_EQ(r.rect, (Rect{0, 0, 100, 20}));
    // (100, 0) is the right end of the top edge of the local rectangle. Sending it through both
    // matrices shows that the command carries the object's own local-to-world mapping. The
    // tolerance takes up the rounding of the rotation.
    const Vec2 corner = r.transform->Apply({100, 0});
    const Vec2 expected = turned.transform().LocalToWorld().Apply({100, 0});
    EXPECT_NEAR(corner.x, expected.x, 1e-4);
    EXPECT_NEAR(corner.y, expected.y, 1e-4);
}

TEST_F(UiRendererTest, NestedGroupsMultiplyAndAnInnerGroupMayIgnoreThem) {
    GameObject& root = Screen(scene, "Root");
    GameObject& outer = root.CreateChild("Outer");
    outer.transform().Stretch();
    outer.AddComponent<CanvasGroup>().alpha(0.5f);
    Tagged(outer, "OnOuter", 10, {0, 0, 10, 10});
    GameObject& inner = outer.CreateChild("Inner");
    inner.transform().Stretch();
    CanvasGroup& group = inner.AddComponent<CanvasGroup>();
    group.alpha(0.4f);
    Tagged(inner, "OnInner", 20, {0, 0, 10, 10});

    Build();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(ImageAt(list, 0).tint.a, 0.5f);
    // The outer 0.5 times the inner 0.4 gives 0.2.
    EXPECT_FLOAT_EQ(ImageAt(list, 1).tint.a, 0.2f);

    group.ignoreParentGroups(true);
    Build();
    // With the parents ignored, the inner group's own 0.4 is what remains.
    EXPECT_FLOAT_EQ(ImageAt(list, 1).tint.a, 0.4f);

    // The inner group is tied to its parents again before the outer alpha drops to 0. Both images
    // then have a product of 0, and no command at all is left for them.
    group.ignoreParentGroups(false);
    outer.GetComponent<CanvasGroup>()->alpha(0.0f);
    Build();
    EXPECT_TRUE(list.empty()) << "nothing is drawn through a transparent group";
}

TEST_F(UiRendererTest, NestedLayerDrawsWithItsOrderAndKeepsItsMask) {
    Canvas& canvas = BuildNestedLayers().popup;

    Build();
    // The view's clip appears twice: once around image 20 in the first layer, and again around
    // image 10, because the popup is drawn later, after the hud, when the first clip has already
    // been popped.
    EXPECT_THAT(Describe(list),
                ElementsAre("push", "image 20", "pop", "image 30", "push", "image 10", "pop"));
    // Index 4 is the second push, the one that belongs to the popup. It must repeat the view's
    // full rectangle.
    EXPECT_EQ(std::get<PushClip>(list.commands()[4]).rect, (Rect{0, 0, 300, 300}));

    // Disabling the popup's canvas removes its subtree. Image 10 does not fall back into the
    // view's layer, and the second clip pair goes with it.
    canvas.enabled(false);
    Build();
    EXPECT_THAT(Describe(list), ElementsAre("push", "image 20", "pop", "image 30"));
}

// The same renderer over frames: a nested layer takes what lies above its root as it is in
// each frame (a mask's rectangle, a group's alpha), and the layers sort by their orders of now.
TEST_F(UiRendererTest, LayersFollowTheirOrdersMasksAndGroupsBetweenFrames) {
    const NestedLayers layers = BuildNestedLayers();
    GameObject& view = layers.view;
    Canvas& hudCanvas = layers.hud;
    CanvasGroup& group = view.AddComponent<CanvasGroup>();
    // This first frame gives the renderer the old rectangle and alpha, so the builds below would
    // show any value carried over from it.
    Build();

    PlaceAt(view, {0, 0, 200, 100});
    group.alpha(0.5f);
    Build();
    EXPECT_THAT(Describe(list),
                ElementsAre("push", "image 20", "pop", "image 30", "push", "image 10", "pop"));
    EXPECT_EQ(std::get<PushClip>(list.commands()[4]).rect, (Rect{0, 0, 200, 100}));
    // The group sits on the view, above the popup's canvas, and its alpha still reaches the image
    // drawn in the popup's layer.
    EXPECT_FLOAT_EQ(ImageAt(list, 5).tint.a, 0.5f);

    // Raising the hud from 2 to 6 takes it past the popup's 5, so images 10 and 30 change places.
    hudCanvas.sortingOrder(6);
    Build();
    EXPECT_THAT(Describe(list),
                ElementsAre("push", "image 20", "pop", "push", "image 10", "pop", "image 30"));
}

TEST_F(UiRendererTest, SelectableTintAndGreyReachTheDrawnImage) {
    GameObject& root = Screen(scene, "Root");
    Image& image = Tagged(root, "Button", 50, {0, 0, 100, 100});
    image.color({0.5f, 1, 1, 1});
    Button& button = image.gameObject().AddComponent<Button>();
    button.greyWhenDisabled(true);
    button.interactable(false);

    Build();
    const DrawImage& d = ImageAt(list, 0);
    const Color disabled = button.colors().disabledColor;
    // The image's own colour is multiplied by the button's colour for the disabled state. Its own
    // alpha is 1, so the drawn alpha equals that of the state colour.
    EXPECT_FLOAT_EQ(d.tint.r, 0.5f * disabled.r);
    EXPECT_FLOAT_EQ(d.tint.a, disabled.a);
    EXPECT_TRUE(d.grey);
}

// One row of the geometry table. The expected rectangle is in world coordinates, and the name
// becomes the name of the generated test.
struct ImageGeometryCase {
    const char* name;
    Image::Type type;
    bool preserveAspect;
    Vec2 pivot;
    Rect expected;
};

class ImageGeometryTest : public ::testing::TestWithParam<ImageGeometryCase> {};

TEST_P(ImageGeometryTest, SpriteRectangleInTheObjectsRectangle) {
    const ImageGeometryCase& c = GetParam();
    Scene scene;
    GameObject& root = Screen(scene, "Root");
    // A 200 x 100 box showing a 50 x 100 sprite (aspect 1:2).
    GameObject& o = Box(root, "Picture", {100, 100, 200, 100});
    Image& image = *o.GetComponent<Image>();
    auto bitmap = std::make_shared<const Bitmap>(50, 100);
    image.sprite(Sprite::Whole(bitmap, "tall"));
    image.type(c.type);
    image.preserveAspect(c.preserveAspect);
    // Keep the rectangle where it is while moving the pivot.
    const Rect before = o.transform().WorldRect();
    o.transform().pivot(c.pivot);
    // The new pivot is put on the point it marks in the old rectangle. For pivot (0.5, 0.5) that
    // is (100 + 200 * 0.5, 100 + 100 * 0.5) = (200, 150), so the box itself stays at (100, 100)
    // and the pivot's influence is seen in the sprite alone.
    o.transform().worldPosition(
        {before.x + before.width * c.pivot.x, before.y + before.height * c.pivot.y});
    DrawList list;
    BuildDrawList(scene, list);
    ASSERT_EQ(list.size(), 1u);
    const DrawImage& d = std::get<DrawImage>(list.commands()[0]);
    ASSERT_TRUE(d.sprite.has_value());
    EXPECT_EQ(d.sprite->bitmap, bitmap);
    // The source rectangle stays the whole bitmap in each case; fitting changes the destination
    // only.
    EXPECT_EQ(d.sprite->rect, (PixelRect{0, 0, 50, 100}));
    EXPECT_EQ(d.rect, c.expected);
    EXPECT_EQ(d.sliced, c.type == Image::Type::Sliced);
}

// Fitting the 1:2 sprite to the box height of 100 gives a width of 50 and leaves 150 spare. The
// pivot shares that out: 0.5 * 150 = 75 puts the left edge at 175, and pivot 0 leaves it at 100. A
// sliced image fills the box even with preserveAspect set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageGeometryTest,
    ::testing::Values(
        ImageGeometryCase{"Stretched", Image::Type::Simple, false, {0, 0}, {100, 100, 200, 100}},
        ImageGeometryCase{
            "AspectCentredByPivot", Image::Type::Simple, true, {0.5f, 0.5f}, {175, 100, 50, 100}},
        ImageGeometryCase{
            "AspectAtLeftPivot", Image::Type::Simple, true, {0, 0}, {100, 100, 50, 100}},
        ImageGeometryCase{
            "SlicedIgnoresAspect", Image::Type::Sliced, true, {0.5f, 0.5f}, {100, 100, 200, 100}}),
    ui_test::CaseName);

TEST_F(UiRendererTest, TextOptionsPassThrough) {
    GameObject& root = Screen(scene, "Root");
    GameObject& o = root.CreateChild("Label");
    PlaceAt(o, {10, 10, 100, 30});
    Text& text = o.AddComponent<Text>();
    text.text("Collect");
    text.verticalOverflow(Text::VerticalOverflow::Truncate);
    text.horizontalOverflow(Text::HorizontalOverflow::Overflow);
    text.bestFit(true);
    text.bestFitSizes(12, 30);
    text.outline({Color::Black(), 2.0f});
    // The group is on the root, so it affects the label from above. The black outline then ends up
    // at alpha 0.5.
    root.AddComponent<CanvasGroup>().alpha(0.5f);

    Build();
    // There is no mask in this scene. The clip pair comes from the vertical Truncate and has the
    // label's own rectangle.
    EXPECT_THAT(Describe(list), ElementsAre("push", "text Collect", "pop"));
    EXPECT_EQ(std::get<PushClip>(list.commands()[0]).rect, (Rect{10, 10, 100, 30}));
    const auto& t = std::get<DrawText>(list.commands()[1]);
    EXPECT_FALSE(t.wrap);
    EXPECT_TRUE(t.shrinkToFit);
    // With best fit the larger of the two sizes becomes the font size, and the smaller one the
    // limit for shrinking.
    EXPECT_FLOAT_EQ(t.fontSize, 30);
    EXPECT_FLOAT_EQ(t.minFontSize, 12);
    ASSERT_TRUE(t.outline.has_value());
    EXPECT_FLOAT_EQ(t.outline->width, 2.0f);
    EXPECT_FLOAT_EQ(t.outline->color.a, 0.5f);

    // The empty string drops the clip pair along with the text, not just the text command.
    text.text("");
    Build();
    EXPECT_TRUE(list.empty()) << "an empty label draws nothing";
}

// A graphic the engine does not know, drawing one plain image of its own tint.
class Swatch final : public Graphic {
  public:
    void Draw(DrawList& list, const GraphicDrawContext& context) const override {
        DrawImage image;
        image.rect = transform().WorldRect();
        // Going through DrawColor with the context is how the group alpha gets into the tint; the
        // test below expects 0.5 for this class too.
        image.tint = DrawColor(context);
        list.Add(image);
    }
};

// The walk finds graphics, groups and masks by the kinds their objects carry: whatever is added,
// enabled or disabled between two frames shows in the next one, whichever Graphic class it is.
TEST_F(UiRendererTest, ComponentsAddedOrSwitchedBetweenFramesShowInTheNext) {
    GameObject& root = Screen(scene, "Root");
    GameObject& holder = root.CreateChild("Holder");
    PlaceAt(holder, {10, 20, 300, 200});
    holder.AddComponent<Selectable>();  // a component of no kind before the graphics
    Tagged(holder, "Inside", 40, {0, 0, 50, 50});
    Build();
    EXPECT_THAT(Describe(list), ElementsAre("image 40"));

    Image& own = holder.AddComponent<Image>();
    own.color({0.1f, 1, 1, 1});
    Swatch& swatch = holder.AddComponent<Swatch>();
    swatch.color({0.2f, 1, 1, 1});
    Build();
    // The holder's graphics are drawn in the order they were added and ahead of its children,
    // although the child existed before them.
    EXPECT_THAT(Describe(list), ElementsAre("image 10", "image 20", "image 40"));

    own.enabled(false);
    CanvasGroup& group = holder.AddComponent<CanvasGroup>();
    group.alpha(0.5f);
    holder.AddComponent<RectMask>();
    Build();
    // The mask clips the holder's children but not the holder's own graphic, so image 20 stands
    // before the push.
    EXPECT_THAT(Describe(list), ElementsAre("image 20", "push", "image 40", "pop"));
    EXPECT_FLOAT_EQ(ImageAt(list, 0).tint.a, 0.5f);
    EXPECT_FLOAT_EQ(ImageAt(list, 2).tint.a, 0.5f);

    swatch.enabled(false);
    // A disabled group no longer counts, so the alpha returns to 1, while the mask remains enabled
    // and keeps its clip.
    group.enabled(false);
    own.enabled(true);
    Build();
    EXPECT_THAT(Describe(list), ElementsAre("image 10", "push", "image 40", "pop"));
    EXPECT_FLOAT_EQ(ImageAt(list, 0).tint.a, 1.0f);

    Canvas& canvas = holder.AddComponent<Canvas>();
    canvas.enabled(false);
    Build();
    EXPECT_TRUE(list.empty()) << "a disabled Canvas hides its subtree";
}

// GetComponent of a class with a kind looks only at components of that kind, and still answers
// by class: the base finds a derived graphic, a sibling class finds nothing.
TEST_F(UiRendererTest, GetComponentByKindAnswersByClass) {
    GameObject& o = Screen(scene, "Root");
    EXPECT_EQ(o.GetComponent<Graphic>(), nullptr);
    EXPECT_FALSE(o.HasComponentOfKind(ComponentKind::Graphic));
    Selectable& plain = o.AddComponent<Selectable>();
    Image& image = o.AddComponent<Image>();
    Text& text = o.AddComponent<Text>();
    EXPECT_TRUE(o.HasComponentOfKind(ComponentKind::Graphic));
    EXPECT_FALSE(o.HasComponentOfKind(ComponentKind::RectMask));
    // Both the image and the text match the base class; the one added first is returned.
    EXPECT_EQ(o.GetComponent<Graphic>(), &image);
    EXPECT_EQ(o.GetComponent<Image>(), &image);
    EXPECT_EQ(o.GetComponent<Text>(), &text);
    EXPECT_EQ(o.GetComponent<Selectable>(), &plain);
    // Swatch shares its kind with the image and the text, but neither is a Swatch, so matching the
    // kind is not enough.
    EXPECT_EQ(o.GetComponent<Swatch>(), nullptr);
    EXPECT_EQ(o.GetComponent<RectMask>(), nullptr);
    RectMask& mask = o.AddComponent<RectMask>();
    EXPECT_EQ(o.GetComponent<RectMask>(), &mask);
    EXPECT_EQ(plain.kind(), ComponentKind::None);
    EXPECT_EQ(text.kind(), ComponentKind::Graphic);
}

}  // namespace
}  // namespace engine
