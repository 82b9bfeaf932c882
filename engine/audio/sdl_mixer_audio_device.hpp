#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"

struct Mix_Chunk;

namespace engine {

// Sound through SDL_mixer. The music is a looping sound on a channel of its own, so that it
// loops without a gap and pauses where it is; effects share a group of kEffectChannels channels.
// Sounds are converted to the output format once, when loaded.
class SdlMixerAudioDevice final : public AudioDevice {
  public:
    // Opens the output (44.1 kHz stereo). Null, with the reason in `error`, when SDL has no
    // audio output here (no sound card, no sound server).
    static std::unique_ptr<SdlMixerAudioDevice> Open(std::string& error);
    ~SdlMixerAudioDevice() override;

    [[nodiscard]] bool audible() const override { return true; }
    bool Load(std::string_view name, const PcmBuffer& pcm) override;
    [[nodiscard]] bool IsLoaded(std::string_view name) const override;
    bool PlayEffect(std::string_view name, float volume) override;
    bool PlayMusic(std::string_view name) override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    [[nodiscard]] float musicVolume() const override { return musicVolume_; }
    [[nodiscard]] MusicState musicState() const override;
    [[nodiscard]] std::string musicName() const override;

    // Effect channels sounding now.
    [[nodiscard]] int effectsPlaying() const;

  private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;

    SdlMixerAudioDevice() = default;

    std::map<std::string, Chunk, std::less<>> chunks_;
    std::string music_;
    float musicVolume_ = 1.0f;
};

// The device for a run: SDL_mixer when the run has a window and an output opens; otherwise the
// silent device (headless runs are silent; a windowed run without sound says why in the log).
// A machine with no sound card and no sound server is not probed at all, unless SDL_AUDIODRIVER
// names a driver.
[[nodiscard]] std::unique_ptr<AudioDevice> OpenAudioDevice(bool windowed);

}  // namespace engine
