#pragma once

#include <array>
#include <string_view>
#include <thread>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/pcm.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/scene.hpp"

namespace wumble {

// The game's own sounds, synthesised from code: a gentle looping music track (a pentatonic
// melody over soft pads and bass) and the effects the sound manager plays.
class SoundPieces : public engine::Component {
  public:
    static constexpr std::string_view kMusic = "music";
    static constexpr std::string_view kClickBox = "clickBox";
    static constexpr std::string_view kClickPrize = "clickPrize";
    static constexpr std::string_view kClickCollectCoin = "clickCollectCoin";
    static constexpr std::string_view kNewBox = "newBox";
    static constexpr std::string_view kRocket = "rocket";
    static constexpr std::string_view kCrazyTitle = "crazyTitle";
    static constexpr std::array<std::string_view, 7> kNames = {
        kMusic, kClickBox, kClickPrize, kClickCollectCoin, kNewBox, kRocket, kCrazyTitle};

    // The samples of a piece by name (44.1 kHz stereo); an empty buffer for an unknown name.
    [[nodiscard]] static engine::PcmBuffer Render(std::string_view name);

    // Loads every piece into the process's device and hands the clips to the SoundManager on
    // the same object, if there is one. Pieces are rendered only for an audible device (a silent
    // one needs the names alone); the music, which takes longest, is rendered on a worker and
    // arrives through the main queue a little later.
    void Awake() override;

    [[nodiscard]] const engine::AudioClip* clip(std::string_view name) const;

  private:
    void Loaded(std::size_t index, const engine::PcmBuffer& pcm);

    std::array<engine::AudioClip, kNames.size()> clips_;
    std::array<bool, kNames.size()> loaded_{};
    // Joined when the component goes; a result that arrives after that is dropped.
    std::jthread musicRender_;
};

// Makes the persistent object "SoundManager" carrying the sounds, the sound manager and the
// haptic manager, unless a sound manager exists already. Answers the living sound manager.
class SoundManager;
SoundManager& CreateSoundObject(engine::Scene& scene);

}  // namespace wumble
