/*
 * Builds a small demo screen from code, without image files: a title, a tinted creature inside a
 * ring that fills and empties, a click counter, a button and a hint. BuildDemoScene registers the
 * scene's template and instantiates it; the template's callback runs BuildDemo, which creates the
 * parts and adds DemoController last, since that needs references to the finished button, label
 * and ring. From then on the controller connects clicks to the counter and keeps the ring's tween
 * going.
 */
#include "app/demo_scene.hpp"

#include <memory>
#include <string>

#include "engine/render/painter.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/ui/ui_kit.hpp"

namespace app {

namespace {

// The parts below are centred on x = 360, half of this width; a change here means moving them as
// well.
constexpr engine::Vec2 kDesignSize{720, 1280};
// Length of one pass of the ring's fill from 0 to 1. The yoyo loop runs the next pass backwards,
// so filling and emptying together take 4 seconds.
constexpr float kRingSeconds = 2.0f;
// Parts are placed by their centre, in design units from the screen's top-left corner.
constexpr engine::Vec2 kTopLeft{0, 0};

// A round creature drawn by code: body, belly, eyes. White-ish so that the Image's tint shows.
engine::Sprite DrawCreatureSprite() {
    constexpr int kSide = 256;
    auto bitmap = std::make_shared<engine::Bitmap>(kSide, kSide);
    engine::Painter painter(*bitmap);
    // The centre lies slightly below the middle, at (128, 140.8). With a radius of 100 the body
    // spans 40.8 to 240.8 vertically and stays inside the 256-pixel bitmap.
    const engine::Vec2 c{kSide * 0.5f, kSide * 0.55f};
    painter.FillCircle(c, 100.0f,
                       engine::Paint::Radial({c.x - 30, c.y - 40}, 150.0f, engine::Color::White(),
                                             engine::Color::Hex(0xB8B8B8)));
    painter.FillEllipse({c.x, c.y + 35}, 60.0f, 45.0f,
                        engine::Paint::Solid(engine::Color::Hex(0xF4F4F4)));
    for (const float dx : {-38.0f, 38.0f}) {
        painter.FillCircle({c.x + dx, c.y - 25}, 20.0f,
                           engine::Paint::Solid(engine::Color::White()));
        // The pupil sits 4 to the right of and 3 below the middle of the eye, a distance of 5.
        // With its radius of 10 it reaches 15 and so stays within the white's radius of 20.
        painter.FillCircle({c.x + dx + 4, c.y - 22}, 10.0f,
                           engine::Paint::Solid(engine::Color::Hex(0x202030)));
    }
    return engine::Sprite::Whole(std::move(bitmap), "Demo/Creature");
}

engine::Sprite DrawRingSprite() {
    constexpr int kSide = 256;
    auto bitmap = std::make_shared<engine::Bitmap>(kSide, kSide);
    engine::Painter painter(*bitmap);
    // An outer radius of 124 in a half side of 128 leaves a margin of 4 pixels. The whole ring is
    // drawn here; how much of it shows is decided by the image's fill amount.
    painter.FillRing({kSide * 0.5f, kSide * 0.5f}, 124.0f, 96.0f,
                     engine::Paint::Solid(engine::Color::White()));
    return engine::Sprite::Whole(std::move(bitmap), "Demo/Ring");
}

// Counts the button's clicks into the counter label and runs the ring's endless fill tween.
class DemoController final : public engine::Component {
  public:
    DemoController(engine::TweenManager& tweens, engine::Button& button, engine::Text& counter,
                   engine::Image& ring)
        : tweens_(tweens), button_(&button), counter_(&counter), ring_(&ring) {}

    void Awake() override {
        // The listener captures this controller, so the connection must not outlive it: it is
        // bound to the component's lifetime and also cut in OnDestroy.
        click_ = button_->onClick.Connect(Lifetime(), [this] { Count(); });
    }

    void Start() override {
        engine::Image* ring = ring_.get();
        // The setter uses a plain pointer to the image without checking it, so the tween has to
        // end no later than the image. SetTarget names that image as the one the tween belongs to,
        // and -1 loops means it does not end by itself.
        tweens_
            .FromTo<float>([ring](float amount) { ring->fillAmount(amount); }, 0.0f, 1.0f,
                           kRingSeconds)
            .SetEase(engine::Ease::InOutCubic)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetTarget(ring);
    }

    void OnDestroy() override { click_.Disconnect(); }

  private:
    void Count() {
        ++clicks_;
        // The label is held weakly and may be gone by the time of a click; the count still goes
        // up, only the text is left alone.
        if (auto* counter = counter_.get()) {
            counter->text("Clicks: " + std::to_string(clicks_));
        }
    }

    engine::TweenManager& tweens_;
    engine::WeakRef<engine::Button> button_;
    engine::WeakRef<engine::Text> counter_;
    engine::WeakRef<engine::Image> ring_;
    engine::Connection click_;
    int clicks_ = 0;
};

void BuildDemo(engine::GameObject& root, engine::TweenManager& tweens) {
    auto& rt = root.transform();
    // Anchors and pivot at the top-left corner give the root the origin that the children's
    // coordinates are measured from.
    rt.anchors({0, 0}, {0, 0});
    rt.pivot({0, 0});
    rt.anchoredPosition({0, 0});
    rt.size(kDesignSize);
    root.AddComponent<engine::Canvas>();
    // The images that are mere decoration turn hits off; the button's image keeps the default, as
    // it is the one meant to receive taps.
    wumble::ui::AddImage(root, "", {.color = engine::Color::Hex(0x1E2A4A), .hits = false});

    wumble::ui::AddText(root.CreateChild("Title", kTopLeft, {360, 140}, {640, 120}), "Wumble",
                        {.size = 96.0f, .color = engine::Color::Hex(0xFFD75E), .bold = true});

    auto& creature = root.CreateChild("Creature", kTopLeft, {360, 430}, {280, 280});
    auto& creatureImage = wumble::ui::AddImage(
        creature, "",
        {.color = engine::Color::Hex(0x7FD36B), .preserveAspect = true, .hits = false});
    creatureImage.sprite(DrawCreatureSprite());

    // Shares its centre with the creature. Scaled to 360 units, the ring's inner radius is 96 /
    // 256 * 360 = 135, while the body in its 280-unit box reaches about 123 below the centre, so
    // the two do not overlap.
    auto& ringObject = root.CreateChild("Ring", kTopLeft, {360, 430}, {360, 360});
    auto& ring = wumble::ui::AddImage(ringObject, "",
                                      {.color = engine::Color::Hex(0xFF8A3D), .hits = false});
    ring.sprite(DrawRingSprite());
    ring.type(engine::Image::Type::Filled);
    ring.fillMethod(engine::FillMethod::Radial360);
    ring.fillOrigin(engine::FillOrigin::Top);
    // Starts empty, matching the tween's first value, so no full ring shows before the controller
    // starts it.
    ring.fillAmount(0.0f);

    auto& counter = wumble::ui::AddText(
        root.CreateChild("Counter", kTopLeft, {360, 760}, {600, 80}), "Clicks: 0", {.size = 48.0f});

    auto& buttonObject = root.CreateChild("Button", kTopLeft, {360, 920}, {420, 130});
    auto& buttonImage =
        wumble::ui::AddImage(buttonObject, "", {.color = engine::Color::Hex(0x3D8BFF)});
    // The controller connects the button's listener.
    auto& button = wumble::ui::AddButton(buttonObject, &buttonImage);
    // Placed relative to the button, not the screen: (210, 65) is the middle of its 420 by 130
    // box.
    wumble::ui::AddText(buttonObject.CreateChild("Label", kTopLeft, {210, 65}, {400, 110}),
                        "Tap me", {.size = 52.0f, .bold = true});

    wumble::ui::AddText(root.CreateChild("Hint", kTopLeft, {360, 1180}, {680, 60}),
                        "A demo scene: the game's board comes next",
                        {.size = 28.0f, .color = engine::Color::Hex(0xA0A8C0)});

    root.AddComponent<DemoController>(tweens, button, counter, ring);
}

}  // namespace

void RegisterDemoTemplate(engine::Scene& scene, engine::TweenManager& tweens) {
    // The callback keeps a reference to the tween manager, which must therefore live as long as
    // the template can be instantiated.
    scene.RegisterTemplate(std::string(kDemoTemplate),
                           [&tweens](engine::GameObject& root) { BuildDemo(root, tweens); });
}

engine::GameObject& BuildDemoScene(engine::Scene& scene, engine::TweenManager& tweens) {
    RegisterDemoTemplate(scene, tweens);
    return *scene.Instantiate(kDemoTemplate);
}

}  // namespace app
