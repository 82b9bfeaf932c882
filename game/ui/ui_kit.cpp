/*
 * Assembles screen pieces from engine components: each builder attaches or creates what it needs,
 * copies a look's settings into it and returns a reference for further changes. The small helpers
 * below them work through weak references and pass by objects that are gone. ScrollList reconciles
 * its rows with a list of keys. AddScrollList wires up its viewport, content and layout, and rows
 * appear only once Show is called.
 */
#include "game/ui/ui_kit.hpp"

#include <algorithm>

#include "engine/log/log.hpp"
#include "engine/resources/resources.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "game/ui/localization.hpp"

namespace wumble::ui {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// The stand-in of a picture that cannot be found.
constexpr Color kMissingPicture = Color::Hex(0x8a7f70);

}  // namespace

GameObject& Fill(GameObject& parent, std::string name, Vec2 sizeDelta) {
    GameObject& child = parent.CreateChild(std::move(name));
    child.transform().Stretch();
    // On stretched anchors the size is a difference from the parent's: {-40, -20} leaves 20 free
    // at the left and right and 10 above and below.
    child.transform().size(sizeDelta);
    return child;
}

GameObject& AddScreenRoot(engine::Scene& scene, std::string name, int sortingOrder) {
    GameObject& root = scene.CreateObject(std::move(name));
    auto& rt = root.transform();
    // With both anchors on one point, the size set below is the root's full size, not a difference
    // from a parent's.
    rt.anchors({0, 0}, {0, 0});
    rt.pivot({0, 0});
    engine::Runtime* runtime = scene.runtime();
    rt.size(runtime != nullptr ? runtime->options().designSize : Vec2{720, 1280});
    root.AddComponent<engine::Canvas>().sortingOrder(sortingOrder);
    return root;
}

engine::Image& AddImage(GameObject& object, std::string_view sprite, const ImageLook& look) {
    auto& image = object.AddComponent<engine::Image>();
    if (const engine::Sprite* found = engine::Resources::Instance().LoadSprite(sprite)) {
        image.sprite(*found);
        if (look.sliced) {
            image.type(engine::Image::Type::Sliced);
        }
        image.color(look.color);
    } else if (sprite.empty()) {
        image.color(look.color);
    } else {
        image.color(look.missing.value_or(
            Color{kMissingPicture.r, kMissingPicture.g, kMissingPicture.b, look.color.a}));
    }
    image.preserveAspect(look.preserveAspect);
    image.raycastTarget(look.hits);
    return image;
}

engine::Image& AddDim(GameObject& object, float alpha) {
    auto& image = object.AddComponent<engine::Image>();
    image.color(Color{0, 0, 0, alpha});
    return image;
}

GameObject& AddPanel(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                     std::string_view sprite, const ImageLook& look) {
    GameObject& panel = parent.CreateChild(std::move(name), anchor, position, size);
    AddImage(panel, sprite, look);
    return panel;
}

engine::Text& AddText(GameObject& object, std::string text, const TextLook& look) {
    auto& label = object.AddComponent<engine::Text>();
    label.text(std::move(text));
    label.fontSize(look.size);
    label.alignment(look.alignment);
    label.color(look.color);
    label.bold(look.bold);
    if (look.outline) {
        label.outline(*look.outline);
    }
    label.horizontalOverflow(look.wrap ? engine::Text::HorizontalOverflow::Wrap
                                       : engine::Text::HorizontalOverflow::Overflow);
    // The look's normal size becomes the upper bound: size 24 with minSize 14 lets the text settle
    // between 14 and 24. At 0 the size stays fixed.
    if (look.minSize > 0.0f) {
        label.bestFit(true);
        label.bestFitSizes(look.minSize, look.size);
    }
    label.lineSpacing(look.lineSpacing);
    label.raycastTarget(false);
    return label;
}

engine::Text& AddLabel(GameObject& object, std::string key, const TextLook& look,
                       engine::LayoutGroup* layout) {
    // The key itself is the label's first text; Localiztion gets the label to replace it with the
    // translation.
    engine::Text& label = AddText(object, std::move(key), look);
    auto& localized = object.AddComponent<Localiztion>();
    localized.text.Reset(&label);
    localized.layout.Reset(layout);
    return label;
}

engine::Button& AddButton(GameObject& object, engine::Graphic* target) {
    auto* button = object.GetComponent<engine::Button>();
    if (button == nullptr) {
        button = &object.AddComponent<engine::Button>();
    }
    // Without a target the button keeps the graphic it has, so a later call for the same object
    // does not undo an earlier choice.
    if (target != nullptr) {
        button->targetGraphic(target);
    }
    return *button;
}

engine::Button& AddButton(GameObject& object, std::function<void()> action,
                          engine::Graphic* target) {
    engine::Button& button = AddButton(object, target);
    // Each call adds a listener of its own, so calling this again for the same object adds a
    // second action to the click and does not replace the first.
    auto& listener = object.AddComponent<ClickListener>();
    listener.connection = button.onClick.Connect(listener.Lifetime(), std::move(action));
    return button;
}

engine::Toggle& AddToggle(GameObject& object, engine::Graphic* checkmark,
                          std::function<void(bool)> action) {
    auto& toggle = object.AddComponent<engine::Toggle>();
    toggle.graphic(checkmark);
    auto& listener = object.AddComponent<ClickListener>();
    listener.connection = toggle.onValueChanged.Connect(listener.Lifetime(), std::move(action));
    return toggle;
}

// ---------------------------------------------------------------------------------------------
// ScrollList

void SetShown(const engine::WeakObject& object, bool shown) {
    if (GameObject* shownObject = object.get()) {
        shownObject->SetActive(shown);
    }
}

bool IsShown(const engine::WeakObject& object) {
    const GameObject* shownObject = object.get();
    return shownObject != nullptr && shownObject->activeSelf();
}

void SetText(const engine::WeakRef<engine::Text>& text, std::string value) {
    if (engine::Text* shownText = text.get()) {
        shownText->text(std::move(value));
    }
}

void ShowProgress(const engine::WeakRef<engine::Image>& fill,
                  const engine::WeakRef<engine::Text>& text, std::int32_t progress,
                  std::int32_t target) {
    if (engine::Image* bar = fill.get()) {
        // A target of 0 or less skips the division and counts as complete. 30 of 40 fills 0.75; 50
        // of 40 fills 1, while the text below still reads "50/40" because only the bar is clamped.
        const float ratio =
            target > 0 ? static_cast<float>(progress) / static_cast<float>(target) : 1.0f;
        bar->fillAmount(std::clamp(ratio, 0.0f, 1.0f));
    }
    SetText(text, std::to_string(progress) + "/" + std::to_string(target));
}

GameObject* InstantiateRow(GameObject& list, const std::string& rowTemplate, std::int32_t key,
                           float height) {
    GameObject* row = list.scene().Instantiate(rowTemplate, &list);
    if (row == nullptr) {
        return nullptr;
    }
    row->name(rowTemplate + "_" + std::to_string(key));
    row->transform().localScale({1, 1});
    row->transform().size({list.transform().RectSize().x, height});
    return row;
}

void FitContentToRows(GameObject& list, std::size_t count, float rowHeight, float spacing) {
    const auto rows = static_cast<float>(count);
    engine::RectTransform& rt = list.transform();
    // Gaps lie only between rows: 3 rows of 100 with spacing 10 make 320. Zero rows need their own
    // case, or the formula would give minus one spacing. The width is written back unchanged.
    rt.size({rt.size().x, count > 0 ? rows * rowHeight + (rows - 1) * spacing : 0.0f});
    if (auto* layout = list.GetComponent<engine::LayoutGroup>()) {
        layout->Apply(true);
    }
}

// Builds the new entry list beside the old one, taking over rows that stay, then destroys what is
// left in the old one. With 1, 2, 3 shown, asking for 3, 1, 4 moves 3 and 1 to places 0 and 1,
// builds 4 at place 2 and destroys 2.
void ScrollList::Show(std::span<const std::int32_t> keys) {
    GameObject* list = content.get();
    if (list == nullptr) {
        engine::log::Error("ScrollList " + gameObject().name() + ": no content to show rows in");
        return;
    }
    std::vector<Entry> shown;
    shown.reserve(keys.size());
    for (const std::int32_t key : keys) {
        // The first mention of a key decides its place. Without this check a repeated key would
        // get a second row, since its old row has already been taken over.
        if (std::any_of(shown.begin(), shown.end(),
                        [key](const Entry& e) { return e.key == key; })) {
            engine::log::Warn("ScrollList " + gameObject().name() + ": key " + std::to_string(key) +
                              " listed twice, shown once");
            continue;
        }
        // An entry whose row object has been destroyed elsewhere does not match, so that key gets
        // a fresh row.
        const auto kept = std::find_if(rows_.begin(), rows_.end(),
                                       [key](const Entry& e) { return e.key == key && e.row; });
        GameObject* row = nullptr;
        if (kept != rows_.end()) {
            row = kept->row.get();
            // Marks the row as taken: the clean-up loop below destroys every row still referenced
            // in `rows_`, and would otherwise destroy this one too.
            kept->row.Reset();
        } else {
            row = &list->CreateChild(rowName + "_" + std::to_string(key));
            // RectSize() gives the real width. The content made by AddScrollList is stretched
            // sideways with a size of 0, so its size() would make rows without width.
            row->transform().size({list->transform().RectSize().x, rowHeight});
            // Runs for new rows only; a kept row is not refreshed here, so changed data has to
            // reach it through Row(). During the call `rows_` still holds the old entries, and
            // Row() does not find the new row yet.
            if (buildRow) {
                buildRow(*row, key);
            }
        }
        // The number of rows placed so far is this row's index, which pushes rows about to go
        // behind the ones that stay.
        row->SetSiblingIndex(shown.size());
        shown.push_back({key, row});
    }
    for (Entry& gone : rows_) {
        if (GameObject* row = gone.row.get()) {
            // Out of the layout at once; the object itself goes at the end of the frame.
            row->SetActive(false);
            engine::Destroy(*row);
        }
    }
    rows_ = std::move(shown);

    // Comes after the departing rows are inactive and before the scroll position is set again,
    // which depends on the new height.
    FitContentToRows(*list, rows_.size(), rowHeight, spacing);
    if (engine::ScrollRect* scroll = scrollRect.get()) {
        // Re-clamps the scroll position into the new content.
        scroll->verticalNormalizedPosition(scroll->verticalNormalizedPosition());
    }
}

// Also nullptr when the key is listed but its row object has been destroyed elsewhere.
GameObject* ScrollList::Row(std::int32_t key) const {
    for (const Entry& e : rows_) {
        if (e.key == key) {
            return e.row.get();
        }
    }
    return nullptr;
}

// Reads the entries, not the objects, so a key stays listed until the next Show even if its row is
// gone.
std::vector<std::int32_t> ScrollList::keys() const {
    std::vector<std::int32_t> out;
    out.reserve(rows_.size());
    for (const Entry& e : rows_) {
        out.push_back(e.key);
    }
    return out;
}

ScrollList& AddScrollList(GameObject& parent, std::string name, Vec2 anchor, Vec2 position,
                          Vec2 size, std::string rowName, float rowHeight, float spacing,
                          ScrollList::RowBuilder buildRow) {
    GameObject& viewport = parent.CreateChild(std::move(name), anchor, position, size);
    // Invisible, but it catches the pointer between and below the rows, so a drag anywhere in
    // the list scrolls it.
    viewport.AddComponent<engine::Image>().color(Color{1, 1, 1, 0});

    GameObject& content = viewport.CreateChild("Content");
    auto& ct = content.transform();
    // Anchored across the viewport's full width, so a width of 0 below means exactly as wide as
    // the viewport. Anchor and pivot share the edge at y 0, which therefore stays in place when
    // FitContentToRows changes the height.
    ct.anchors({0, 0}, {1, 0});
    ct.pivot({0.5f, 0});
    ct.anchoredPosition({0, 0});
    ct.size({0, 0});
    auto& layout = content.AddComponent<engine::VerticalLayoutGroup>();
    layout.spacing(spacing);
    layout.childAlignment(engine::TextAnchor::UpperCenter);

    auto& scroll = viewport.AddComponent<engine::ScrollRect>();
    scroll.content(&content);
    scroll.horizontal(false);
    scroll.vertical(true);

    // Show reads these fields on each call, so they must be filled in before the first one.
    auto& list = viewport.AddComponent<ScrollList>();
    list.content.Reset(&content);
    list.scrollRect.Reset(&scroll);
    list.rowName = std::move(rowName);
    list.rowHeight = rowHeight;
    list.spacing = spacing;
    list.buildRow = std::move(buildRow);
    return list;
}

}  // namespace wumble::ui
