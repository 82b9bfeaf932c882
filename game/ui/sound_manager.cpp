/*
 * Gates one-shot effects and a single music source behind two stored switches and two causes of
 * pause. The app's callbacks and the launch page's hold each set their own flag, and UpdatePaused
 * folds both into isPaused, which effects and music then consult. PlayMusic can be reached from
 * Start, from a new clip or from the end of a pause, so each of these checks isPaused first.
 */
#include "game/ui/sound_manager.hpp"

#include "engine/audio/audio_device.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

void SoundManager::Start() {
    if (duplicate()) {
        return;
    }
    const engine::PrefStore& prefs = engine::Prefs();
    isSound = prefs.GetInt(prefkeys::SOUND, 0) == 0;
    isMusic = prefs.GetInt(prefkeys::MUSIC, 0) == 0;
    // Passing true keeps the values just read; the calls write them back and, for music, set the
    // source's mute.
    TurnSound(true);
    TurnMusic(true);
    started_ = true;
    if (!isPaused) {
        PlayMusic();
    }
}

void SoundManager::DestroyInstance() {
    musicSource.Stop();
}

void SoundManager::OnApplicationPause(bool paused) {
    AppPaused(paused);
}

void SoundManager::OnApplicationFocus(bool focused) {
    AppPaused(!focused);
}

void SoundManager::AppPaused(bool paused) {
    // Losing focus and being paused both arrive here as true, so the second report changes
    // nothing.
    if (duplicate() || appPaused_ == paused) {
        return;
    }
    appPaused_ = paused;
    UpdatePaused();
    if (paused) {
        musicSource.Pause();
    } else if (!isPaused) {
        PlayMusic();
    }
}

void SoundManager::SetMusicClip(const engine::AudioClip* clip) {
    if (duplicate() || clip == musicSource.clip) {
        return;
    }
    musicSource.Stop();
    musicSource.clip = clip;
    // Before Start the clip is only stored, and Start begins it.
    if (started_ && !isPaused) {
        PlayMusic();
    }
}

void SoundManager::ChangeMusicState(bool paused) {
    launchHold_ = paused;
    UpdatePaused();
    if (paused) {
        musicSource.Stop();
    } else if (!isPaused) {
        PlayMusic();
    }
}

void SoundManager::UpdatePaused() {
    isPaused = appPaused_ || launchHold_;
}

void SoundManager::PlayMusic() {
    if (musicSource.isStarted()) {
        musicSource.UnPause();
    } else {
        musicSource.Play();
    }
}

void SoundManager::TurnSound(bool noChange) {
    if (!noChange) {
        isSound = !isSound;
    }
    // Stored inverted, so a key never written, read as 0 in Start, means on.
    engine::Prefs().SetInt(prefkeys::SOUND, isSound ? 0 : 1);
}

void SoundManager::TurnMusic(bool noChange) {
    if (!noChange) {
        isMusic = !isMusic;
    }
    engine::Prefs().SetInt(prefkeys::MUSIC, isMusic ? 0 : 1);
    // Switching off mutes rather than stops, so switching on needs no PlayMusic.
    musicSource.mute(!isMusic);
}

void SoundManager::PlaySingle(const engine::AudioClip* clip, float volume) {
    if (isPaused || !isSound || clip == nullptr) {
        return;
    }
    engine::Audio().PlayEffect(clip->name, volume);
}

void SoundManager::PlayClickBox() {
    PlaySingle(clickBox, 1.0f);
}

void SoundManager::PlayClickPrize() {
    PlaySingle(clickPrize, 0.7f);
}

void SoundManager::PlayClickSpawnBox() {
    PlaySingle(clickBox, 0.8f);
}

void SoundManager::PlayClickCollectCoin() {
    PlaySingle(clickCollectCoin, 1.0f);
}

void SoundManager::PlayNewBox() {
    PlaySingle(newBox, 1.0f);
}

void SoundManager::PlayRocket() {
    PlaySingle(rocket, 1.0f);
}

void SoundManager::PlayCrazyTitle() {
    PlaySingle(crazyTitle, 1.0f);
}

}  // namespace wumble
