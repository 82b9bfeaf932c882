#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/pcm.hpp"

namespace engine {

enum class MusicState { Stopped, Playing, Paused };

// Sound output: named sounds loaded from PCM, one looping music track and short effects on a
// small pool of channels. The game reaches the process's device through Audio(); a windowed run
// installs the SDL_mixer device, headless runs and tests keep the silent one. Main thread only.
class AudioDevice {
  public:
    // Effect channels: when all are busy, the effect that started first gives way.
    static constexpr int kEffectChannels = 8;

    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual ~AudioDevice() = default;

    // True when sound reaches a speaker; a silent device needs no samples at all.
    [[nodiscard]] virtual bool audible() const = 0;

    // Loads `pcm` under `name`, replacing a sound of that name (a replaced sound that is playing
    // stops). False, with a log line, when the buffer is unusable or the device refuses it.
    virtual bool Load(std::string_view name, const PcmBuffer& pcm) = 0;
    [[nodiscard]] virtual bool IsLoaded(std::string_view name) const = 0;

    // Plays a loaded sound once at `volume` (clamped to 0…1). False when it is not loaded.
    virtual bool PlayEffect(std::string_view name, float volume) = 0;

    // Starts a loaded sound as the looping music from its beginning, replacing the current
    // track. False when it is not loaded (the current track then goes on).
    virtual bool PlayMusic(std::string_view name) = 0;
    // Pause keeps the position; Resume continues from it. Both do nothing without a track.
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual void StopMusic() = 0;
    // 0…1 (clamped); kept across tracks.
    virtual void SetMusicVolume(float volume) = 0;
    [[nodiscard]] virtual float musicVolume() const = 0;
    [[nodiscard]] virtual MusicState musicState() const = 0;
    // The track's name; empty when stopped.
    [[nodiscard]] virtual std::string musicName() const = 0;
};

// A device that plays nothing but keeps the music state the game set, so that headless runs
// behave like windowed ones. It counts the effects it was asked to play.
class SilentAudioDevice final : public AudioDevice {
  public:
    [[nodiscard]] bool audible() const override { return false; }
    // Takes any buffer, even an empty one: a silent device never needs the samples.
    bool Load(std::string_view name, const PcmBuffer& pcm) override;
    [[nodiscard]] bool IsLoaded(std::string_view name) const override;
    bool PlayEffect(std::string_view name, float volume) override;
    bool PlayMusic(std::string_view name) override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    [[nodiscard]] float musicVolume() const override { return musicVolume_; }
    [[nodiscard]] MusicState musicState() const override { return state_; }
    [[nodiscard]] std::string musicName() const override { return music_; }

    [[nodiscard]] int effectsPlayed() const { return effectsPlayed_; }

  private:
    std::vector<std::string> loaded_;
    std::string music_;
    MusicState state_ = MusicState::Stopped;
    float musicVolume_ = 1.0f;
    int effectsPlayed_ = 0;
};

// The process's device: a SilentAudioDevice until one is set. Main thread only.
[[nodiscard]] AudioDevice& Audio();
// Makes `device` current (a fresh silent device when null) and hands back the previous one.
std::unique_ptr<AudioDevice> SetAudioDevice(std::unique_ptr<AudioDevice> device);

// 0…1; NaN gives 0.
[[nodiscard]] float ClampVolume(float volume);

}  // namespace engine
