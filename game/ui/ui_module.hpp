#pragma once

#include "game/core/event_manager.hpp"
#include "game/services/records.hpp"

namespace wumble {

class GameContext;

// Plays the sounds that folders below the UI frame ask for on the event bus
// (RecordEvents::PlaySound) through the sound manager, while one exists: "prize", "click_box",
// "new_box", "coin" and "spawn"; other names are ignored.
class SoundRequestListener {
  public:
    SoundRequestListener();

  private:
    void OnPlaySound(void* sender, const PlaySoundArgs* request);

    EventConnection connection_;
};

// The UI frame's entry point: the router's screens as the Screens service (the no-slot tip among
// them), the sound requests, the audio device when the program has a window, and the console's
// `settings` and `toast` commands and `toasts` state member. The frame's objects are built by the
// scene (BuildUIFrame).
void InstallUI(GameContext& context);

}  // namespace wumble
