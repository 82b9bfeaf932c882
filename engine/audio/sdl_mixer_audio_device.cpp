#include "engine/audio/sdl_mixer_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log/log.hpp"

namespace engine {

namespace {

// Channel 0 carries the music; channels 1 … kEffectChannels form the effect group.
constexpr int kMusicChannel = 0;
constexpr int kEffectGroup = 1;

// ALSA's library writes its complaints (no card, no "default" device) straight to standard error
// unless it is given a handler. SDL opens the same library, so the handler set here also takes
// what ALSA says while SDL probes it: those lines go to the log, never to the terminal.
extern "C" void AlsaToLog(const char* file, int line, const char* function, int error,
                          const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message =
        std::string("audio: ALSA ") + (function != nullptr ? function : "") + ": " + text;
    if (error != 0) {
        message += std::string(" (") + snd_strerror(error) + ")";
    }
    (void)file;
    (void)line;
    log::Debug(message);
}

// Whether anything on this machine can play sound: a sound card, or a sound server that a
// program reaches without one (PulseAudio, PipeWire). Without either, SDL's probing of its audio
// drivers costs start-up a tenth of a second (its ALSA hot-plug thread) for nothing. A driver
// chosen by hand (SDL_AUDIODRIVER) is always tried.
bool SoundOutputPresent() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("SDL_AUDIODRIVER") || set("PULSE_SERVER")) {
        return true;
    }
    int card = -1;
    if (snd_card_next(&card) == 0 && card >= 0) {
        return true;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        std::error_code ec;
        for (const char* socket : {"pulse/native", "pipewire-0"}) {
            if (std::filesystem::exists(std::filesystem::path(runtime) / socket, ec)) {
                return true;
            }
        }
    }
    return false;
}

int MixVolume(float volume) {
    return static_cast<int>(std::lround(ClampVolume(volume) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlMixerAudioDevice::ChunkFree::operator()(Mix_Chunk* chunk) const {
    // Halts every channel still playing the chunk before freeing it.
    Mix_FreeChunk(chunk);
}

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::Open(std::string& error) {
    snd_lib_error_set_handler(&AlsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio output: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(1 + kEffectChannels);
    // Channels of automatic picks (-1) never take the music's channel.
    Mix_ReserveChannels(1);
    Mix_GroupChannels(1, kEffectChannels, kEffectGroup);
    return std::unique_ptr<SdlMixerAudioDevice>(new SdlMixerAudioDevice());
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerAudioDevice::Load(std::string_view name, const PcmBuffer& pcm) {
    if (!pcm.usable()) {
        log::Error("audio: sound \"" + std::string(name) + "\" has no usable samples");
        return false;
    }
    // The mixer converts a WAVE image to the output format and keeps its own copy.
    const std::vector<std::uint8_t> wav = EncodeWav(pcm);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (chunk == nullptr) {
        log::Error("audio: sound \"" + std::string(name) +
                   "\" cannot be loaded: " + Mix_GetError());
        return false;
    }
    if (name == music_) {
        StopMusic();
    }
    chunks_.insert_or_assign(std::string(name), Chunk(chunk));
    return true;
}

bool SdlMixerAudioDevice::IsLoaded(std::string_view name) const {
    return chunks_.find(name) != chunks_.end();
}

bool SdlMixerAudioDevice::PlayEffect(std::string_view name, float volume) {
    const auto found = chunks_.find(name);
    if (found == chunks_.end()) {
        return false;
    }
    int channel = Mix_GroupAvailable(kEffectGroup);
    if (channel < 0) {
        channel = Mix_GroupOldest(kEffectGroup);
        Mix_HaltChannel(channel);
    }
    // The volume is set before the channel starts, so no sample plays at an older volume.
    Mix_Volume(channel, MixVolume(volume));
    return Mix_PlayChannel(channel, found->second.get(), 0) >= 0;
}

bool SdlMixerAudioDevice::PlayMusic(std::string_view name) {
    const auto found = chunks_.find(name);
    if (found == chunks_.end()) {
        return false;
    }
    Mix_HaltChannel(kMusicChannel);
    Mix_Volume(kMusicChannel, MixVolume(musicVolume_));
    if (Mix_PlayChannel(kMusicChannel, found->second.get(), -1) < 0) {
        log::Error("audio: music \"" + std::string(name) + "\" cannot start: " + Mix_GetError());
        music_.clear();
        return false;
    }
    music_ = std::string(name);
    return true;
}

void SdlMixerAudioDevice::PauseMusic() {
    if (Mix_Playing(kMusicChannel) != 0) {
        Mix_Pause(kMusicChannel);
    }
}

void SdlMixerAudioDevice::ResumeMusic() {
    if (Mix_Playing(kMusicChannel) != 0) {
        Mix_Resume(kMusicChannel);
    }
}

void SdlMixerAudioDevice::StopMusic() {
    Mix_HaltChannel(kMusicChannel);
    music_.clear();
}

void SdlMixerAudioDevice::SetMusicVolume(float volume) {
    musicVolume_ = ClampVolume(volume);
    Mix_Volume(kMusicChannel, MixVolume(musicVolume_));
}

MusicState SdlMixerAudioDevice::musicState() const {
    if (music_.empty() || Mix_Playing(kMusicChannel) == 0) {
        return MusicState::Stopped;
    }
    return Mix_Paused(kMusicChannel) != 0 ? MusicState::Paused : MusicState::Playing;
}

std::string SdlMixerAudioDevice::musicName() const {
    return musicState() == MusicState::Stopped ? std::string() : music_;
}

std::unique_ptr<AudioDevice> OpenAudioDevice(bool windowed) {
    if (!windowed) {
        return std::make_unique<SilentAudioDevice>();
    }
    if (!SoundOutputPresent()) {
        log::Warn("audio: no sound card and no sound server; running without sound");
        return std::make_unique<SilentAudioDevice>();
    }
    std::string error;
    if (auto device = SdlMixerAudioDevice::Open(error)) {
        return device;
    }
    log::Warn("audio: " + error + "; running without sound");
    return std::make_unique<SilentAudioDevice>();
}

int SdlMixerAudioDevice::effectsPlaying() const {
    int playing = 0;
    for (int channel = 1; channel <= kEffectChannels; ++channel) {
        playing += Mix_Playing(channel) != 0 ? 1 : 0;
    }
    return playing;
}

}  // namespace engine
