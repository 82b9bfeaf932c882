#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/routine/routine.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/ui/base_ui.hpp"
#include "game/ui/singleton_dialog.hpp"

namespace engine {
class Scene;
class Text;
}  // namespace engine

namespace wumble {

enum class NoticeType : std::int32_t { notice = 0, conform = 1 };

// The shared notice dialog: a title, a text and one button (notice) or confirm and close (conform).
// It is a queued dialog: the openers queue a request and the dialog fills itself when its turn
// comes, so two notices asked for at once show one after the other, each with its own texts and
// callbacks. Texts are shown in the current language (a text without a translation shows as
// given).
//
// Request values, in order: type, content, title, onClose, onConfirm, isConfirmEnable,
// isPositive, autoClose, and the panel height of the opener. A value of the wrong kind is logged
// and takes its default.
//
// An auto-closing notice closes by itself after 3 seconds, as the close button does but without
// asking for an interstitial. That close belongs to one opening: it is cancelled when the notice
// closes and when it opens again.
class NoticeUI : public SingletonDialog<NoticeUI, BaseUI> {
  public:
    using Callback = std::function<void()>;
    static constexpr float kAutoCloseSeconds = 3.0f;
    // The confirm button's tint: white when it reacts, grey otherwise.
    static constexpr std::uint32_t kEnabledTint = 0xFFFFFF;
    static constexpr std::uint32_t kDisabledTint = 0x9A9A9A;

    // The dialog (made from the "NoticeUI" template on first use); nullptr when it cannot be made.
    [[nodiscard]] static NoticeUI* instance() { return Instance(); }

    // Parts, set by the template.
    engine::WeakObject panel;
    engine::WeakRef<engine::Button> confirmBtn;
    engine::WeakRef<engine::Button> closeBtn;
    engine::WeakObject Stars;
    engine::WeakObject Light;
    engine::WeakRef<engine::Text> title;
    engine::WeakRef<engine::Text> content;
    float regularSize = 540.0f;
    float shortSize = 500.0f;
    float noContentSize = 400.0f;

    // Height 540; one button; confirm enabled.
    static void OpenNotice(std::string_view content, std::string_view title, Callback onClose = {},
                           bool isPositive = false, bool autoClose = false);
    // Height 500; one button; confirm enabled; no auto close.
    static void OpenShortNotice(std::string_view content, std::string_view title,
                                Callback onClose = {}, bool isPositive = false);
    // Height 400; one button; empty content.
    static void OpenNoContentNotice(std::string_view title, Callback onClose = {},
                                    bool isPositive = false);
    // Height 540; confirm and close; not positive; no auto close.
    static void OpenConfirm(std::string_view content, std::string_view title, Callback onClose,
                            Callback onConfirm, bool isConfirmEnable = true);
    // The notice of a rewarded video that failed: "Sorry, the video is not ready, please try
    // again later." titled "Umm...".
    static void OpenVideoNotReady(Callback onClose = {});

    // Connects the buttons: the confirm button closes a notice and confirms a confirmation, the
    // close button (shown only on a confirmation) closes.
    void Awake() override;

    // Hides, closes in the queue, runs onClose (once), forgets both callbacks, then asks for an
    // interstitial. Ignored while the notice is not open.
    void OnCloseClick();
    // The same with onConfirm.
    void OnConfirmClick();

    [[nodiscard]] bool isOpen() const { return open_; }
    [[nodiscard]] NoticeType type() const { return type_; }
    [[nodiscard]] const Callback& onClose() const { return onClose_; }
    [[nodiscard]] const Callback& onConfirm() const { return onConfirm_; }

  protected:
    void OnOpenUI(const Arguments& values) override;

  private:
    static void Request(NoticeType type, std::string_view content, std::string_view title,
                        Callback onClose, Callback onConfirm, bool isConfirmEnable, bool isPositive,
                        bool autoClose, float height);
    void Finish(bool confirmed, bool askInterstitial);
    engine::Routine AutoClose();

    Callback onClose_;
    Callback onConfirm_;
    NoticeType type_ = NoticeType::notice;
    bool open_ = false;
    engine::RoutineHandle autoClose_;
    engine::Connection confirmClick_;
    engine::Connection closeClick_;
};

// Registers the "NoticeUI" template: a dimmed backdrop and a 9-slice panel with the title, the
// text, the confirm button ("OK"), the close button, and the Stars and Light of good news.
void RegisterNoticeUITemplate(engine::Scene& scene);

}  // namespace wumble
