#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {
class LayoutGroup;
class Scene;
class ScrollRect;
}  // namespace engine

// The builders every screen made in code uses: pictures, texts and translated labels, buttons
// whose listeners are owned, panels, dialog backdrops and a scrolling list of rows. Objects are
// placed with GameObject::CreateChild (a child at an anchor) or Fill (a child over its parent).
// Names follow the naming rule of scene objects: a screen's root after its component, an object
// held in a field after the field, a row after its component and key, a button without a field
// after its handler.
namespace wumble::ui {

// The ink of texts on a dialog's light panel: titles and body texts.
inline constexpr engine::Color kTitleInk = engine::Color::Hex(0x7A4A1E);
inline constexpr engine::Color kBodyInk = engine::Color::Hex(0x5B4636);

// A child filling its parent, its size `sizeDelta` added to the parent's (negative: an inset of
// half of it on each side).
engine::GameObject& Fill(engine::GameObject& parent, std::string name, engine::Vec2 sizeDelta = {});

// A screen's root: a new top object of `scene` named `name`, of the interface's design size (720
// x 1280 without a runtime) from the origin, so that the interface scaler keeps it screen-filling,
// with a canvas drawing it at `sortingOrder`.
engine::GameObject& AddScreenRoot(engine::Scene& scene, std::string name, int sortingOrder);

// How a picture looks. The picture is tinted by `color`; a sprite that cannot be found shows as
// a plain quad of `missing` (unset: a muted stand-in of the tint's opacity), so a screen with a
// missing picture stays readable.
struct ImageLook {
    engine::Color color = engine::Color::White();
    std::optional<engine::Color> missing = std::nullopt;
    bool sliced = false;  // nine-slice the sprite
    bool preserveAspect = false;
    bool hits = true;  // catches the pointer
};

// A picture on `object` showing the sprite at `sprite` (a resource path; empty: a plain quad of
// the look's colour).
engine::Image& AddImage(engine::GameObject& object, std::string_view sprite,
                        const ImageLook& look = {});

// A black image of opacity `alpha` over all of `object` that catches the pointer, so that what
// lies below a dialog does not react.
engine::Image& AddDim(engine::GameObject& object, float alpha);

// A child placed at an anchor with a picture: a dialog's frame, a bar, a badge.
engine::GameObject& AddPanel(engine::GameObject& parent, std::string name, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size, std::string_view sprite,
                             const ImageLook& look = {});

// How a text looks. Texts never catch the pointer.
struct TextLook {
    float size = 24.0f;
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
    engine::Color color = engine::Color::White();
    bool bold = false;
    std::optional<engine::TextOutline> outline = std::nullopt;
    bool wrap = true;  // false: a long line runs out of the rectangle sideways
    // Above 0: the text shrinks down to this size before it would spill out of its rectangle.
    float minSize = 0.0f;
    float lineSpacing = 1.0f;
};

// A text on `object`, shown as given.
engine::Text& AddText(engine::GameObject& object, std::string text, const TextLook& look);

// A text whose text is a key of the language table, translated when it starts (Localiztion);
// `layout`, when given, is rebuilt at once so that the translation's size counts.
engine::Text& AddLabel(engine::GameObject& object, std::string key, const TextLook& look,
                       engine::LayoutGroup* layout = nullptr);

// Owns the connection of a listener to a control on its object, so the listener lasts exactly as
// long as the control's object (and, bound to a component, no longer than that component).
class ClickListener final : public engine::Component {
  public:
    engine::Connection connection;
};

// A button on `object` tinting `target` (unset: the object's first graphic) whose listener the
// component that holds the button in a field connects and owns.
engine::Button& AddButton(engine::GameObject& object, engine::Graphic* target = nullptr);

// A button on `object` (the one there, else a new one) whose click calls `action`; the
// connection is owned by a ClickListener on the object.
engine::Button& AddButton(engine::GameObject& object, std::function<void()> action,
                          engine::Graphic* target = nullptr);

// A button whose click calls `Handler` of `owner`; once the owner is destroyed the click calls
// nothing.
template <auto Handler, std::derived_from<engine::Component> Owner>
engine::Button& AddButton(engine::GameObject& object, Owner& owner,
                          engine::Graphic* target = nullptr) {
    engine::Button& button = AddButton(object, target);
    auto& listener = object.AddComponent<ClickListener>();
    listener.connection =
        button.onClick.Connect(owner.Lifetime(), [&owner] { std::invoke(Handler, owner); });
    return button;
}

// A toggle on `object` whose check mark is `checkmark` and whose changes call `action` with the
// new value; the connection is owned by a ClickListener on the object.
engine::Toggle& AddToggle(engine::GameObject& object, engine::Graphic* checkmark,
                          std::function<void(bool)> action);

// Shows or hides the object `object` refers to; nothing once it is gone.
void SetShown(const engine::WeakObject& object, bool shown);

// Whether the object `object` refers to is there and active itself (a page shown while its
// panel is).
[[nodiscard]] bool IsShown(const engine::WeakObject& object);

// Shows `value` on the text `text` refers to; nothing once it is gone.
void SetText(const engine::WeakRef<engine::Text>& text, std::string value);

// Shows `progress` of `target` on the bar's fill `fill` (their ratio within 0 to 1; full for a
// target of 0 or less) and on `text` as "progress/target"; a part that is gone is passed by.
void ShowProgress(const engine::WeakRef<engine::Image>& fill,
                  const engine::WeakRef<engine::Text>& text, std::int32_t progress,
                  std::int32_t target);

// A row of a page that builds its own rows: the template `rowTemplate` instantiated under
// `list`, named "<rowTemplate>_<key>", as wide as the list and `height` tall, at scale 1.
// nullptr when the template cannot be instantiated.
engine::GameObject* InstantiateRow(engine::GameObject& list, const std::string& rowTemplate,
                                   std::int32_t key, float height);

// Takes each row of `rows` out of the layout at once (its object is destroyed at the end of the
// frame) and forgets them all.
template <std::derived_from<engine::Component> Row>
void DestroyRows(std::vector<engine::WeakRef<Row>>& rows) {
    for (const auto& row : rows) {
        if (Row* item = row.get()) {
            item->gameObject().SetActive(false);
            engine::Destroy(item->gameObject());
        }
    }
    rows.clear();
}

// Makes the list's content `list` exactly as tall as `count` rows of `rowHeight`, `spacing`
// apart (0 without rows), and lays them out again at once.
void FitContentToRows(engine::GameObject& list, std::size_t count, float rowHeight, float spacing);

// A list of rows that the player scrolls up and down. The list's object is the viewport: a
// ScrollRect that clips to its rectangle. Its child "Content" stacks the rows from the top,
// `spacing` apart, and is as tall as they are. Each row is `rowHeight` tall, as wide as the list,
// built by `buildRow` and named "<rowName>_<key>" (a row's component and its key).
class ScrollList : public engine::Component {
  public:
    using RowBuilder = std::function<void(engine::GameObject& row, std::int32_t key)>;

    engine::WeakObject content;
    engine::WeakRef<engine::ScrollRect> scrollRect;
    std::string rowName;
    float rowHeight = 100.0f;
    float spacing = 0.0f;
    RowBuilder buildRow;

    // Shows one row per key, in this order: the row of a key already shown is kept and moved to
    // its place, a new key's row is built, the rows of keys no longer listed are destroyed. A key
    // listed twice is shown once (logged). The list stays where it was scrolled to, within the
    // new content.
    void Show(std::span<const std::int32_t> keys);

    // The row of `key`, or nullptr while it is not shown.
    [[nodiscard]] engine::GameObject* Row(std::int32_t key) const;
    // The keys shown, top to bottom.
    [[nodiscard]] std::vector<std::int32_t> keys() const;

  private:
    struct Entry {
        std::int32_t key;
        engine::WeakObject row;
    };
    std::vector<Entry> rows_;
};

// A scroll list placed in `parent` at an anchor.
ScrollList& AddScrollList(engine::GameObject& parent, std::string name, engine::Vec2 anchor,
                          engine::Vec2 position, engine::Vec2 size, std::string rowName,
                          float rowHeight, float spacing, ScrollList::RowBuilder buildRow);

}  // namespace wumble::ui
