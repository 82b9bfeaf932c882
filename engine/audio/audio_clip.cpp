/*
 * Plays one clip on the device's shared music channel, and lets pause, resume and stop act only
 * while isStarted finds this clip's name there, so that another track is left alone.
 */
#include "engine/audio/audio_clip.hpp"

namespace engine {

void MusicSource::Play() {
    if (clip == nullptr) {
        return;
    }
    // The device keeps its volume across tracks, so this source's own must be set before the music
    // starts.
    ApplyVolume();
    Audio().PlayMusic(clip->name);
}

void MusicSource::Pause() {
    if (isStarted()) {
        Audio().PauseMusic();
    }
}

void MusicSource::UnPause() {
    if (isStarted()) {
        Audio().ResumeMusic();
    }
}

void MusicSource::Stop() {
    if (isStarted()) {
        Audio().StopMusic();
    }
}

void MusicSource::mute(bool value) {
    mute_ = value;
    ApplyVolume();
}

void MusicSource::volume(float value) {
    volume_ = ClampVolume(value);
    ApplyVolume();
}

bool MusicSource::isStarted() const {
    return clip != nullptr && Audio().musicState() != MusicState::Stopped &&
           Audio().musicName() == clip->name;
}

bool MusicSource::isPlaying() const {
    return isStarted() && Audio().musicState() == MusicState::Playing;
}

void MusicSource::ApplyVolume() const {
    Audio().SetMusicVolume(mute_ ? 0.0f : volume_);
}

}  // namespace engine
