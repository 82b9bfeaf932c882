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
#include "engine/shared_library/shared_library.hpp"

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

// SDL_mixer, loaded when an output is to be opened: a machine without sound never maps the
// mixer and the decoder libraries it brings. Every member is set once Mixer() answers.
struct MixerLibrary {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&Mix_GroupChannels) GroupChannels = nullptr;
    decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Paused) Paused = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
};

// The mixer's functions, or null (and the reason in `error`) when the library cannot be loaded.
const MixerLibrary* Mixer(std::string* error = nullptr) {
    static std::string failure;
    static const MixerLibrary* const loaded = []() -> const MixerLibrary* {
        engine::SharedLibrary library("libSDL2_mixer-2.0.so.0");
        static MixerLibrary mixer;
        library.Bind(mixer.OpenAudio, "Mix_OpenAudio");
        library.Bind(mixer.CloseAudio, "Mix_CloseAudio");
        library.Bind(mixer.AllocateChannels, "Mix_AllocateChannels");
        library.Bind(mixer.ReserveChannels, "Mix_ReserveChannels");
        library.Bind(mixer.GroupChannels, "Mix_GroupChannels");
        library.Bind(mixer.GroupAvailable, "Mix_GroupAvailable");
        library.Bind(mixer.GroupOldest, "Mix_GroupOldest");
        library.Bind(mixer.HaltChannel, "Mix_HaltChannel");
        library.Bind(mixer.FreeChunk, "Mix_FreeChunk");
        library.Bind(mixer.LoadWAV_RW, "Mix_LoadWAV_RW");
        library.Bind(mixer.PlayChannel, "Mix_PlayChannel");
        library.Bind(mixer.Volume, "Mix_Volume");
        library.Bind(mixer.Playing, "Mix_Playing");
        library.Bind(mixer.Paused, "Mix_Paused");
        library.Bind(mixer.Pause, "Mix_Pause");
        library.Bind(mixer.Resume, "Mix_Resume");
        if (!library.Ready()) {
            failure = "SDL_mixer: " + library.error();
            return nullptr;
        }
        return &mixer;
    }();
    if (loaded == nullptr && error != nullptr) {
        *error = failure;
    }
    return loaded;
}

int MixVolume(float volume) {
    return static_cast<int>(std::lround(ClampVolume(volume) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlMixerAudioDevice::ChunkFree::operator()(Mix_Chunk* chunk) const {
    // Halts every channel still playing the chunk before freeing it.
    Mixer()->FreeChunk(chunk);
}

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::Open(std::string& error) {
    if (Mixer(&error) == nullptr) {
        return nullptr;
    }
    snd_lib_error_set_handler(&AlsaToLog);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mixer()->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio output: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mixer()->AllocateChannels(1 + kEffectChannels);
    // Channels of automatic picks (-1) never take the music's channel.
    Mixer()->ReserveChannels(1);
    Mixer()->GroupChannels(1, kEffectChannels, kEffectGroup);
    return std::unique_ptr<SdlMixerAudioDevice>(new SdlMixerAudioDevice());
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
    Mixer()->HaltChannel(-1);
    chunks_.clear();
    Mixer()->CloseAudio();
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
    Mix_Chunk* chunk = rw != nullptr ? Mixer()->LoadWAV_RW(rw, 1) : nullptr;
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
    int channel = Mixer()->GroupAvailable(kEffectGroup);
    if (channel < 0) {
        channel = Mixer()->GroupOldest(kEffectGroup);
        Mixer()->HaltChannel(channel);
    }
    // The volume is set before the channel starts, so no sample plays at an older volume.
    Mixer()->Volume(channel, MixVolume(volume));
    return Mixer()->PlayChannel(channel, found->second.get(), 0) >= 0;
}

bool SdlMixerAudioDevice::PlayMusic(std::string_view name) {
    const auto found = chunks_.find(name);
    if (found == chunks_.end()) {
        return false;
    }
    Mixer()->HaltChannel(kMusicChannel);
    Mixer()->Volume(kMusicChannel, MixVolume(musicVolume_));
    if (Mixer()->PlayChannel(kMusicChannel, found->second.get(), -1) < 0) {
        log::Error("audio: music \"" + std::string(name) + "\" cannot start: " + Mix_GetError());
        music_.clear();
        return false;
    }
    music_ = std::string(name);
    return true;
}

void SdlMixerAudioDevice::PauseMusic() {
    if (Mixer()->Playing(kMusicChannel) != 0) {
        Mixer()->Pause(kMusicChannel);
    }
}

void SdlMixerAudioDevice::ResumeMusic() {
    if (Mixer()->Playing(kMusicChannel) != 0) {
        Mixer()->Resume(kMusicChannel);
    }
}

void SdlMixerAudioDevice::StopMusic() {
    Mixer()->HaltChannel(kMusicChannel);
    music_.clear();
}

void SdlMixerAudioDevice::SetMusicVolume(float volume) {
    musicVolume_ = ClampVolume(volume);
    Mixer()->Volume(kMusicChannel, MixVolume(musicVolume_));
}

MusicState SdlMixerAudioDevice::musicState() const {
    if (music_.empty() || Mixer()->Playing(kMusicChannel) == 0) {
        return MusicState::Stopped;
    }
    return Mixer()->Paused(kMusicChannel) != 0 ? MusicState::Paused : MusicState::Playing;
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
        playing += Mixer()->Playing(channel) != 0 ? 1 : 0;
    }
    return playing;
}

}  // namespace engine
