/*
 * Derives the shared text styles from one another, so a change in Bold reaches Fixed and Ink too.
 * The two dialog builders use these styles: DialogFrame lays the backdrop and frame, and
 * DialogButton then adds buttons to the frame it returns.
 */
#include "game/scene/scene_looks.hpp"

#include "game/art/sprite_paths.hpp"

namespace wumble::scene {

using engine::Color;
using engine::GameObject;

ui::TextLook Bold(float size, engine::TextAnchor alignment, Color color) {
    return {.size = size,
            .alignment = alignment,
            .color = color,
            .bold = true,
            .outline = kOutline,
            .wrap = false};
}

ui::TextLook Fixed(float size, Color color) {
    ui::TextLook look = Bold(size, engine::TextAnchor::MiddleCenter, color);
    look.wrap = true;
    // A label of size 30 may shrink to 15.
    look.minSize = size * 0.5f;
    return look;
}

ui::TextLook Ink(float size, Color color) {
    ui::TextLook look = Fixed(size, color);
    // Only the outline goes; wrapping and the shrink limit stay as Fixed set them.
    look.outline.reset();
    return look;
}

GameObject& DialogButton(GameObject& frame, std::string name, std::string_view sprite,
                         std::string label, engine::Vec2 position, engine::Vec2 size) {
    GameObject& object =
        ui::AddPanel(frame, std::move(name), {0.5f, 0.5f}, position, size, sprite, kFrameLook);
    GameObject& text = ui::Fill(object, "Text");
    // A given caption is a language key and goes through AddLabel; an empty one becomes plain
    // text.
    if (label.empty()) {
        ui::AddText(text, {}, Bold(30));
    } else {
        ui::AddLabel(text, std::move(label), Fixed(30));
    }
    return object;
}

GameObject& DialogFrame(GameObject& root, std::string_view title, engine::Vec2 size) {
    ui::AddDim(root, 0.55f);
    GameObject& frame =
        ui::AddPanel(root, "Frame", {0.5f, 0.5f}, {0, 0}, size, sprites::kPanel, kFrameLook);
    // Leaves 30 on each side of the title: a frame 580 wide gets a title of 520.
    GameObject& heading = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {size.x - 60, 50});
    ui::AddLabel(heading, std::string(title), Ink(40, ui::kTitleInk));
    return frame;
}

}  // namespace wumble::scene
