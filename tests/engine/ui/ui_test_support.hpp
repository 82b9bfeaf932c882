#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui_test {

// Places `object` at `r` inside its parent's rectangle (top-left anchoring, top-left pivot).
inline void PlaceAt(GameObject& object, const Rect& r) {
    RectTransform& t = object.transform();
    t.anchors({0, 0}, {0, 0});
    t.pivot({0, 0});
    t.anchoredPosition({r.x, r.y});
    t.size({r.width, r.height});
}

// A child object at `r` (parent-local) carrying an Image, so that the pointer can hit it.
inline GameObject& Box(GameObject& parent, std::string name, const Rect& r) {
    GameObject& o = parent.CreateChild(std::move(name));
    PlaceAt(o, r);
    o.AddComponent<Image>();
    return o;
}

// A root covering the 720 x 1280 design screen, without a graphic.
inline GameObject& Screen(Scene& scene, std::string name) {
    GameObject& o = scene.CreateObject(std::move(name));
    PlaceAt(o, {0, 0, 720, 1280});
    return o;
}

inline void Frame(Scene& scene) {
    scene.RunStarts();
    scene.RunUpdates();
    scene.RunRoutines();
    scene.FlushDestroyed();
}

// Drives an EventSystem the way the frame loop does: one Process per frame.
class Pointer {
  public:
    explicit Pointer(EventSystem& events) : events_(events) {}

    void Down(Vec2 p) {
        held_ = true;
        events_.Process({p, true, true, false, true});
    }
    void Move(Vec2 p) { events_.Process({p, false, held_, false, true}); }
    void Up(Vec2 p) {
        held_ = false;
        events_.Process({p, false, false, true, true});
    }
    void Leave() { events_.Process({{}, false, false, false, false}); }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }

  private:
    EventSystem& events_;
    bool held_ = false;
};

// Names a parameterised case after its `name` member.
struct CaseNamer {
    template <typename Info>
    std::string operator()(const Info& p) const {
        return std::string(p.param.name);
    }
};
inline constexpr CaseNamer CaseName{};

}  // namespace engine::ui_test

namespace engine {
namespace {
// Test failures name a table case by its `name` (the test files keep their cases in this
// translation unit's unnamed namespace, where argument lookup finds this).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace
}  // namespace engine
