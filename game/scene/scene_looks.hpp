#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/ui/ui_kit.hpp"

// The looks the main scene's screens share: its texts, pictures and dialog buttons.
namespace wumble::scene {

inline constexpr engine::TextOutline kOutline{engine::Color::Hex(0x3b2a1a), 2.0f};

// Bold and outlined, on one line that may run out of its rectangle.
ui::TextLook Bold(float size, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                  engine::Color color = engine::Color::White());

// A fixed label (a key of the language table): translations run longer than the English key, so
// the label wraps inside its rectangle and shrinks down to half its size before it would spill
// out of it.
ui::TextLook Fixed(float size, engine::Color color = engine::Color::White());

// A dialog text on the light panel: the ink of the other dialogs, no outline.
ui::TextLook Ink(float size, engine::Color color);

inline constexpr ui::ImageLook kDecoration{.hits = false};
// Panels and buttons stretch to many sizes: their pictures are nine-sliced, so corners and rims
// keep their drawn size.
inline constexpr ui::ImageLook kFrameLook{.sliced = true};
inline constexpr ui::ImageLook kFrameDecoration{.sliced = true, .hits = false};

// A dialog's button at the frame's centre: its picture and a translated caption "Text" over it
// (no caption: an empty text).
engine::GameObject& DialogButton(engine::GameObject& frame, std::string name,
                                 std::string_view sprite, std::string label, engine::Vec2 position,
                                 engine::Vec2 size);

// A dialog over the whole screen: `root` named after its component, a dim backdrop and a light
// frame of `size` at the centre, with its translated title "Title" near the top. Answers the
// frame.
engine::GameObject& DialogFrame(engine::GameObject& root, std::string_view title,
                                engine::Vec2 size);

}  // namespace wumble::scene
