/*
 * Holds the process's one current audio device and implements the device that makes no sound.
 * Audio and SetAudioDevice share a single owning pointer, which a null argument resets to a new
 * silent device. The silent device keeps only names and state: a sound must be loaded before it
 * can play, and pause and resume act only from Playing and Paused.
 */
#include "engine/audio/audio_device.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::unique_ptr<AudioDevice>& Current() {
    static std::unique_ptr<AudioDevice> device = std::make_unique<SilentAudioDevice>();
    return device;
}

}  // namespace

float ClampVolume(float volume) {
    // std::clamp would hand a NaN back, since its comparisons with the limits are false.
    if (std::isnan(volume)) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f);
}

AudioDevice& Audio() {
    return *Current();
}

std::unique_ptr<AudioDevice> SetAudioDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) {
        device = std::make_unique<SilentAudioDevice>();
    }
    // The caller now owns the previous device; dropping the result destroys it and ends references
    // taken from Audio() earlier.
    return std::exchange(Current(), std::move(device));
}

bool SilentAudioDevice::Load(std::string_view name, const PcmBuffer& /*pcm*/) {
    if (name == music_) {
        StopMusic();
    }
    if (!IsLoaded(name)) {
        loaded_.emplace_back(name);
    }
    return true;
}

bool SilentAudioDevice::IsLoaded(std::string_view name) const {
    return std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end();
}

bool SilentAudioDevice::PlayEffect(std::string_view name, float /*volume*/) {
    if (!IsLoaded(name)) {
        return false;
    }
    ++effectsPlayed_;
    return true;
}

bool SilentAudioDevice::PlayMusic(std::string_view name) {
    if (!IsLoaded(name)) {
        return false;
    }
    music_ = std::string(name);
    state_ = MusicState::Playing;
    return true;
}

void SilentAudioDevice::PauseMusic() {
    if (state_ == MusicState::Playing) {
        state_ = MusicState::Paused;
    }
}

void SilentAudioDevice::ResumeMusic() {
    if (state_ == MusicState::Paused) {
        state_ = MusicState::Playing;
    }
}

void SilentAudioDevice::StopMusic() {
    state_ = MusicState::Stopped;
    music_.clear();
}

void SilentAudioDevice::SetMusicVolume(float volume) {
    musicVolume_ = ClampVolume(volume);
}

}  // namespace engine
