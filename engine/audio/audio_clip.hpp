#pragma once

#include <string>

#include "engine/audio/audio_device.hpp"

namespace engine {

// A sound loaded into the process's device (Audio()), known by its name there.
struct AudioClip {
    std::string name;
    double seconds = 0.0;
};

// The one looping music track, over the device's music channel. Muting keeps the track running
// at volume 0, so that unmuting continues where the music is.
class MusicSource {
  public:
    const AudioClip* clip = nullptr;

    // Starts the clip from its beginning. Nothing without a clip.
    void Play();
    // Pause keeps the position; UnPause continues.
    void Pause();
    void UnPause();
    void Stop();

    [[nodiscard]] bool mute() const { return mute_; }
    void mute(bool value);
    // 0…1.
    [[nodiscard]] float volume() const { return volume_; }
    void volume(float value);

    // The clip sounds or is paused: it holds the music channel.
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] bool isPlaying() const;

  private:
    void ApplyVolume() const;

    bool mute_ = false;
    float volume_ = 1.0f;
};

}  // namespace engine
