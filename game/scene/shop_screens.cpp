/*
 * Builds the shop's interface in code: the quick-buy and shop buttons, the shop page with its gift
 * row and scrolling list, the row template and the offline earnings window. Builders add a
 * component, create the pictures and texts around it, bind buttons to its methods and store
 * pointers to the parts it has to change. RegisterShopScreen must run after the page exists under
 * the home object, as it looks the page up once. The list and the page refer to rows by the
 * template name that RegisterShopTemplates registers.
 */
#include "game/scene/shop_screens.hpp"

#include <string>

#include "engine/render/color.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/board/merge_house.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/offline_earning.hpp"
#include "game/economy/quik_shop.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The shop page's frame and its rows.
constexpr Vec2 kShopFrameSize{660.0f, 1040.0f};
constexpr Vec2 kShopListSize{620.0f, 730.0f};
// With the gap below, a row takes 160, so the 730 high list shows four rows and part of a fifth.
constexpr float kShopRowHeight = 150.0f;
constexpr float kShopRowSpacing = 10.0f;

// A picture and a caption side by side on a button's face.
void IconCaption(GameObject& face, std::string_view icon, float iconSize) {
    // The offset keeps the icon's left edge 12 from the face's edge whatever its size: 40 puts the
    // centre at 32, 44 at 34.
    ui::AddPanel(face, "Icon", {0, 0.5f}, {iconSize * 0.5f + 12.0f, 0}, {iconSize, iconSize}, icon,
                 kDecoration);
}

// The component sits on the button object itself, so the click handler and the parts it updates
// share one object. The pointers stored in it refer to children of that object.
void BuildQuickBuy(GameObject& root) {
    GameObject& object =
        ui::AddPanel(root, "QuikShop", {0.5f, 1}, kQuickBuyButton, {170, 170}, sprites::kBoxButton);
    auto& quick = object.AddComponent<QuikShop>();
    ui::AddButton<&QuikShop::OnBuyClick>(object, quick, object.GetComponent<engine::Image>());
    GameObject& icon = ui::Fill(object, "buildingIcon", {-60, -60});
    // Negative y is up: the picture is lifted by 12, away from the price strip on the lower edge.
    icon.transform().anchoredPosition({0, -12});
    quick.buildingIcon = &ui::AddImage(icon, "", {.preserveAspect = true, .hits = false});
    GameObject& badge = ui::AddPanel(object, "LevelBadge", {0, 0}, {28, 28}, {40, 40},
                                     sprites::kLevelBadge, kDecoration);
    quick.levelText = &ui::AddText(ui::Fill(badge, "levelText"), "", Bold(22));
    GameObject& price = ui::AddPanel(object, "Price", {0.5f, 1}, {0, 10}, {160, 46},
                                     sprites::kPanel, kFrameDecoration);
    GameObject& coin =
        ui::AddPanel(price, "coinIcon", {0, 0.5f}, {22, 0}, {34, 34}, sprites::kCoin, kDecoration);
    GameObject& ad = ui::AddPanel(price, "adIcon", {0, 0.5f}, {22, 0}, {34, 34},
                                  sprites::kVideoPlay, kDecoration);
    // The coin and ad icons share one spot in the price strip, so one of them has to be off; the
    // coin shows at first.
    ad.SetActive(false);
    GameObject& text = price.CreateChild("priceText", {0.5f, 0.5f}, {18, 0}, {110, 40});
    quick.priceText = &ui::AddText(text, "", Bold(26));
    // Whole objects are stored here, not images, so that each icon can be switched on and off.
    quick.coinIcon = &coin;
    quick.adIcon = &ad;
}

// The caption is a language key, so it uses Fixed and may shrink in its 104 wide rectangle.
void BuildShopButton(GameObject& root) {
    GameObject& object = ui::AddPanel(root, std::string(kShopButtonName), {1, 0}, kShopButton,
                                      {110, 110}, sprites::kButtonBlue, kFrameLook);
    ui::AddPanel(object, "Icon", {0.5f, 0.5f}, {0, -12}, {64, 64}, sprites::kGiftBox, kDecoration);
    GameObject& caption = object.CreateChild("Text", {0.5f, 1}, {0, -20}, {104, 34});
    ui::AddLabel(caption, "Shop", Fixed(24));
    // The page is built later (over the board and its buttons), so the button finds it when
    // tapped.
    ui::AddButton(
        object,
        [] {
            // The page is looked up at every tap, and a tap while there is no page does nothing.
            if (MonoShopManager* page = MonoShopManager::instance) {
                page->Show();
            }
        },
        object.GetComponent<engine::Image>());
}

// A row's way to buy: a group held by the row, with a button named after its handler.
template <auto Handler>
GameObject& BuyGroup(GameObject& row, MonoShopItem& item, std::string group, std::string button,
                     std::string_view sprite, std::string_view icon, std::string caption) {
    // The holder is what the row shows or hides, and the button lives inside it. Its place and
    // size are the same for every group, so the groups cover each other and only one should be
    // active at a time.
    GameObject& holder = row.CreateChild(std::move(group), {1, 0.5f}, {-100, 0}, {170, 84});
    GameObject& face = ui::AddPanel(holder, std::move(button), {0.5f, 0.5f}, {0, 0}, {170, 84},
                                    sprite, kFrameLook);
    // The handler is a template argument bound to the row's own item, so each row's button acts on
    // that row.
    auto& pressed = ui::AddButton<Handler>(face, item, face.GetComponent<engine::Image>());
    pressed.greyWhenDisabled(true);
    // Without a caption the icon stands alone, larger and centred; the coin group uses this.
    if (caption.empty()) {
        ui::AddPanel(face, "Icon", {0.5f, 0.5f}, {0, 0}, {56, 56}, icon, kDecoration);
        return holder;
    }
    IconCaption(face, icon, 40.0f);
    // The text starts where the icon ends: on a 170 wide face, the 40 icon spans 12 to 52 and the
    // text, centred at 85 + 22 = 107, spans 52 to 162.
    GameObject& text = face.CreateChild("Text", {0.5f, 0.5f}, {22, 0}, {110, 60});
    ui::AddLabel(text, std::move(caption), Fixed(28));
    return holder;
}

// Fills an empty object as one list row. The row carries its own MonoShopItem, and everything that
// item points to is a child of the same row.
void BuildShopRow(GameObject& row) {
    row.name(std::string(kShopRowTemplate));
    row.transform().size({kShopListSize.x, kShopRowHeight});
    ui::AddImage(row, sprites::kPanel, {.color = Color::Hex(0xfff4dc), .sliced = true});
    auto& item = row.AddComponent<MonoShopItem>();

    GameObject& picture = row.CreateChild("buildingObject", {0, 0.5f}, {80, 0}, {120, 120});
    // The picture has a component of its own, which holds the image; the item reaches the image
    // through it.
    auto& building = picture.AddComponent<BuildingObject>();
    building.img = &ui::AddImage(ui::Fill(picture, "Img"), "", {.preserveAspect = true});
    item.buildingObject = &building;
    GameObject& badge = ui::AddPanel(row, "LevelBadge", {0, 0.5f}, {30, -45}, {44, 44},
                                     sprites::kLevelBadge, kDecoration);
    item.levelText = &ui::AddText(ui::Fill(badge, "levelText"), "", Bold(22));

    // Across the 620 wide row, the picture spans 20 to 140, the name and price 155 to 385 and the
    // buy area 435 to 605. Widening one column means moving its neighbours.
    GameObject& name = row.CreateChild("nameText", {0, 0.5f}, {270, -28}, {230, 44});
    item.nameText = &ui::AddText(name, "", Ink(30, ui::kTitleInk));
    GameObject& price = row.CreateChild("Price", {0, 0.5f}, {270, 26}, {230, 44});
    ui::AddPanel(price, "CoinIcon", {0, 0.5f}, {20, 0}, {36, 36}, sprites::kCoin, kDecoration);
    GameObject& priceText = price.CreateChild("priceText", {0.5f, 0.5f}, {20, 0}, {180, 40});
    item.priceText = &ui::AddText(priceText, "", Ink(28, ui::kBodyInk));

    GameObject& coin = BuyGroup<&MonoShopItem::OnCoinGetClick>(
        row, item, "coinBuy", "CoinGet", sprites::kButtonOrange, sprites::kCoin, "");
    GameObject& video = BuyGroup<&MonoShopItem::OnVideoGetClick>(
        row, item, "videoBuy", "VideoGet", sprites::kButtonGreen, sprites::kVideoPlay, "Free");
    GameObject& unlock = BuyGroup<&MonoShopItem::OnVideoUnlockBuy>(
        row, item, "unlockBuy", "VideoUnlockBuy", sprites::kButtonBlue, sprites::kVideoPlay,
        "Unlock");
    // Shares the rectangle of the buy groups, so it takes their place when shown. It is a plain
    // picture with no button.
    GameObject& lock = ui::AddPanel(row, "lockImage", {1, 0.5f}, {-100, 0}, {170, 84},
                                    sprites::kButtonGrey, kFrameDecoration);
    ui::AddText(ui::Fill(lock, "Text"), "????", Bold(30));
    item.coinBuy = &coin;
    item.videoBuy = &video;
    item.unlockBuy = &unlock;
    item.lockImage = &lock;
    // A new row starts with the coin group alone; the item can switch all four through the
    // pointers set above.
    video.SetActive(false);
    unlock.SetActive(false);
    lock.SetActive(false);
}

// The row has three faces: the free button, a countdown in the same place, and a lock over the
// whole row. It starts with the button showing and hands all three to the page.
void BuildGiftRow(GameObject& frame, MonoShopManager& page) {
    GameObject& gift =
        ui::AddPanel(frame, "GiftBox", {0.5f, 0}, {0, 190}, {620, 150}, sprites::kPanel,
                     {.color = Color::Hex(0xffe7b0), .sliced = true, .hits = false});
    ui::AddPanel(gift, "Icon", {0, 0.5f}, {80, 0}, {120, 120}, sprites::kGiftBox, kDecoration);
    GameObject& title = gift.CreateChild("Title", {0, 0.5f}, {270, 0}, {230, 60});
    ui::AddLabel(title, "Mystery Box", Ink(30, ui::kTitleInk));
    GameObject& button = ui::AddPanel(gift, "giftButton", {1, 0.5f}, {-100, 0}, {170, 84},
                                      sprites::kButtonGreen, kFrameLook);
    auto& take = ui::AddButton<&MonoShopManager::OnFreeGetButtonClicked>(
        button, page, button.GetComponent<engine::Image>());
    take.greyWhenDisabled(true);
    ui::AddLabel(ui::Fill(button, "Text"), "Free", Fixed(28));
    // Same place and size as the button, so the countdown covers it exactly when shown.
    GameObject& countDown = ui::AddPanel(gift, "giftCountDown", {1, 0.5f}, {-100, 0}, {170, 84},
                                         sprites::kButtonGrey, kFrameDecoration);
    page.giftCountDownText = &ui::AddText(ui::Fill(countDown, "Text"), "", Bold(28));
    countDown.SetActive(false);
    // Added last and as large as the row, so it lies over the button and the countdown. Unlike the
    // row's background it does not turn hits off, so taps on a locked row stop at it.
    GameObject& lock =
        ui::AddPanel(gift, "giftLock", {0.5f, 0.5f}, {0, 0}, {620, 150}, sprites::kPanel,
                     {.color = Color{0.2f, 0.2f, 0.2f, 0.75f}, .sliced = true});
    // The level is written into the language key itself, so changing it here also needs a matching
    // entry in the table.
    ui::AddLabel(ui::Fill(lock, "Text", {-40, -20}), "Get Lv.5 fish to unlock gift box", Fixed(30));
    lock.SetActive(false);
    // This is the button component, not its object: the page can disable it, which greys it, while
    // the countdown and the lock are objects to show or hide.
    page.giftButton = &take;
    page.giftCountDown = &countDown;
    page.giftLock = &lock;
}

// The page component sits on an outer object and the visible parts under the inner panel. The
// component is added first because the close button, gift row and list are bound to it as they are
// built.
void BuildShopPage(GameObject& root) {
    GameObject& object = ui::Fill(root, "MonoShopManager");
    auto& page = object.AddComponent<MonoShopManager>();
    GameObject& panel = ui::Fill(object, "panel");
    ui::AddDim(panel, 0.55f);
    GameObject& frame = ui::AddPanel(panel, "Frame", {0.5f, 0.5f}, {0, 20}, kShopFrameSize,
                                     sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {500, 60});
    ui::AddLabel(title, "Shop", Ink(44, ui::kTitleInk));
    GameObject& close =
        ui::AddPanel(frame, "Close", {1, 0}, {-46, 46}, {64, 64}, sprites::kClose, kFrameLook);
    ui::AddButton<&MonoShopManager::CloseClicked>(close, page, close.GetComponent<engine::Image>());
    BuildGiftRow(frame, page);
    // Placed from the frame's lower edge with 30 to spare: the list's centre is 395 up and its top
    // 760 up, which is 280 from the top of the 1040 high frame. The gift row ends at 265, leaving
    // a gap of 15.
    ui::ScrollList& list = ui::AddScrollList(
        frame, "list", {0.5f, 1}, {0, -kShopListSize.y * 0.5f - 30}, kShopListSize,
        std::string(kShopRowTemplate), kShopRowHeight, kShopRowSpacing, {});
    // Clips the rows to the list's rectangle; without it, scrolled rows would show over the gift
    // row and outside the frame.
    list.gameObject().AddComponent<engine::RectMask>();
    page.panel = &panel;
    page.content = list.content.get();
    page.scrollRect = list.scrollRect.get();
    // The template name, row height and spacing repeat what the list was given, and the two must
    // stay equal or the page and the list would disagree on where rows go.
    page.itemTemplate = std::string(kShopRowTemplate);
    page.rowHeight = kShopRowHeight;
    page.rowSpacing = kShopRowSpacing;
    // Only the panel is switched off; the object with the component stays active while the page is
    // closed.
    panel.SetActive(false);
}

// Builds the window with three ways out, each bound to its own method of OfflineEarning: doubling,
// claiming and the close cross.
void BuildOfflineWindow(GameObject& root) {
    // The component's object stays active (it keeps the stop time on every pause); only the
    // window shows and hides.
    GameObject& object = ui::Fill(root, "OfflineEarning");
    auto& offline = object.AddComponent<OfflineEarning>();
    GameObject& window = ui::Fill(object, "window");
    ui::AddDim(window, 0.55f);
    GameObject& frame = ui::AddPanel(window, "Frame", {0.5f, 0.5f}, {0, 0}, {580, 560},
                                     sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {520, 56});
    ui::AddLabel(title, "Offline Earnings", Ink(42, ui::kTitleInk));
    GameObject& body = frame.CreateChild("Body", {0.5f, 0}, {0, 140}, {520, 50});
    ui::AddLabel(body, "While you were away you earned", Ink(28, ui::kBodyInk));
    ui::AddPanel(frame, "CoinIcon", {0.5f, 0}, {-120, 230}, {64, 64}, sprites::kCoin, kDecoration);
    GameObject& amount = frame.CreateChild("offlineIncomeText", {0.5f, 0}, {40, 230}, {260, 64});
    offline.offlineIncomeText = &ui::AddText(amount, "0", Ink(48, ui::kTitleInk));

    // The two buttons mirror each other about the centre: 230 wide at -130 and 130, they leave a
    // gap of 30 between them and 45 to each side of the 580 wide frame.
    GameObject& twice = ui::AddPanel(frame, "VideoDoubleIncome", {0.5f, 1}, {-130, -90}, {230, 90},
                                     sprites::kButtonGreen, kFrameLook);
    ui::AddButton<&OfflineEarning::OnVideoDoubleIncome>(twice, offline,
                                                        twice.GetComponent<engine::Image>());
    IconCaption(twice, sprites::kVideoPlay, 44.0f);
    ui::AddLabel(twice.CreateChild("Text", {0.5f, 0.5f}, {24, 0}, {150, 70}), "Double", Fixed(30));
    GameObject& take = ui::AddPanel(frame, "Hide", {0.5f, 1}, {130, -90}, {230, 90},
                                    sprites::kButtonOrange, kFrameLook);
    ui::AddButton<&OfflineEarning::Hide>(take, offline, take.GetComponent<engine::Image>());
    ui::AddLabel(ui::Fill(take, "Text"), "Claim", Fixed(30));
    // The cross calls a different method from Claim, so the two bindings are not interchangeable.
    GameObject& back = ui::AddPanel(frame, "HideWithoutAddCoin", {1, 0}, {-40, 40}, {64, 64},
                                    sprites::kClose, kFrameLook);
    ui::AddButton<&OfflineEarning::HideWithoutAddCoin>(back, offline,
                                                       back.GetComponent<engine::Image>());
    offline.window = &window;
    window.SetActive(false);
}

}  // namespace

// Finds the page once and registers an opener for it. The returned registration belongs to the
// caller, which has to hold on to it.
ScreenRegistration RegisterShopScreen(GameObject& home) {
    engine::WeakRef<MonoShopManager> page;
    // If the page is not found the reference stays empty; the screen is still registered, but
    // opening it does nothing.
    if (GameObject* object = home.FindDeep(kShopScreenId)) {
        page.Reset(object->GetComponent<MonoShopManager>());
    }
    // The opener keeps a weak reference and checks it at each call, so it does not touch a page
    // that has since been destroyed. The screen arguments are ignored.
    return RouterManager::RegisterScreen(std::string(kShopScreenId), [page](const ScreenArgs&) {
        if (MonoShopManager* shown = page.get()) {
            shown->Show();
        }
    });
}

// Has to run before a list asks for its first row, as the page and the list know the row only by
// this name.
void RegisterShopTemplates(engine::Scene& scene) {
    scene.RegisterTemplate(std::string(kShopRowTemplate), BuildShopRow);
}

void BuildShopButtons(GameObject& root) {
    BuildQuickBuy(root);
    BuildShopButton(root);
}

// The offline window is added after the shop page, so it comes later among the root's children.
void BuildShopScreens(GameObject& root) {
    BuildShopPage(root);
    BuildOfflineWindow(root);
}

}  // namespace wumble::scene
