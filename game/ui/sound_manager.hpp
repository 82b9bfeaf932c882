#pragma once

#include "engine/audio/audio_clip.hpp"
#include "engine/scene/component.hpp"
#include "game/core/persistent_singleton.hpp"

namespace wumble {

// The game's sounds: one looping music track and one-shot effects, with the player's sound and
// music switches kept in the preferences ("SOUND", "MUSIC": 0 = on, 1 = off). One persistent
// instance: the first one created becomes `instance` and survives scene loads; later ones
// destroy their object.
//
// `isPaused` holds while the app is paused or unfocused, or while the launch page is up: no
// effect plays then and the music waits. The two causes are kept apart, so that regaining focus
// under the launch page does not start the music early.
class SoundManager : public PersistentSingleton<SoundManager> {
  public:
    bool isSound = true;
    bool isMusic = true;
    engine::MusicSource musicSource;
    bool isPaused = false;
    // Effect sounds (scene data); a missing clip plays nothing.
    const engine::AudioClip* clickBox = nullptr;
    const engine::AudioClip* clickPrize = nullptr;
    const engine::AudioClip* clickCollectCoin = nullptr;
    const engine::AudioClip* newBox = nullptr;
    const engine::AudioClip* rocket = nullptr;
    const engine::AudioClip* crazyTitle = nullptr;

    // Reads both switches, applies them without flipping and starts the music unless paused.
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Unless `noChange`, flips the effects switch; stores it either way.
    void TurnSound(bool noChange);
    // Unless `noChange`, flips the music switch; stores it and mutes or unmutes the music.
    void TurnMusic(bool noChange);
    // Plays `clip` once at `volume` unless paused, effects are off or there is no clip.
    void PlaySingle(const engine::AudioClip* clip, float volume);
    void PlayClickBox();
    void PlayClickPrize();
    void PlayClickSpawnBox();
    void PlayClickCollectCoin();
    void PlayNewBox();
    void PlayRocket();
    void PlayCrazyTitle();
    // The music track; one that arrives after the start begins at once unless the music is held.
    void SetMusicClip(const engine::AudioClip* clip);
    // The launch page's hold: true stops the music and pauses effects while the page is up;
    // false ends the hold and starts the music again (unless the app itself is paused).
    void ChangeMusicState(bool paused);

  protected:
    // Stops the music.
    void DestroyInstance() override;

  private:
    void AppPaused(bool paused);
    void UpdatePaused();
    // Continues a paused track, or starts it when it is not running.
    void PlayMusic();

    bool appPaused_ = false;
    bool launchHold_ = false;
    bool started_ = false;
};

}  // namespace wumble
