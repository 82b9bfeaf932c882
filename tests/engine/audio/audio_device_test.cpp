// The silent device and the SDL_mixer device keep the same music states; the SDL device is run
// on SDL's "dummy" output, which mixes like a sound card but sends the result nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sdl_mixer_audio_device.hpp"
#include "engine/audio/synth.hpp"
#include "engine/log/log.hpp"

namespace engine {
namespace {

// The tone is held for the whole length of the mix at a sustain level of 1 with no release, so the
// buffer sounds from the 0.01 s attack to its end. The peak is scaled to 0.3 of full scale.
PcmBuffer Beep(float seconds) {
    synth::Mix mix(44100, seconds, false);
    synth::Tone t;
    t.frequency = 440.0f;
    t.hold = seconds;
    t.envelope = {0.01f, 0.0f, 1.0f, 0.0f};
    mix.Add(t);
    return mix.ToPcm(0.3f);
}

// The music life cycle every device must follow.
void CheckMusicLifeCycle(AudioDevice& device) {
    // Three seconds is long enough for a track to be still playing when its state is read. A
    // failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(device.Load("song", Beep(3.0f)));
    ASSERT_TRUE(device.Load("other", Beep(3.0f)));
    EXPECT_EQ(device.musicState(), MusicState::Stopped);

    device.PauseMusic();  // nothing to pause
    device.ResumeMusic();
    EXPECT_EQ(device.musicState(), MusicState::Stopped);

    // A start that fails while nothing plays must leave the device stopped; the same call is made
    // again further down while a track is playing.
    EXPECT_FALSE(device.PlayMusic("absent"));
    EXPECT_EQ(device.musicState(), MusicState::Stopped);

    ASSERT_TRUE(device.PlayMusic("song"));
    EXPECT_EQ(device.musicState(), MusicState::Playing);
    EXPECT_EQ(device.musicName(), "song");
    device.PauseMusic();
    EXPECT_EQ(device.musicState(), MusicState::Paused);
    // A second pause must not act as a toggle: the music stays paused until it is resumed.
    device.PauseMusic();
    EXPECT_EQ(device.musicState(), MusicState::Paused);
    device.ResumeMusic();
    EXPECT_EQ(device.musicState(), MusicState::Playing);

    EXPECT_FALSE(device.PlayMusic("absent"));
    EXPECT_EQ(device.musicName(), "song") << "a failed start keeps the track";
    ASSERT_TRUE(device.PlayMusic("other"));
    EXPECT_EQ(device.musicName(), "other");

    // Replacing the playing sound stops the music rather than playing freed samples.
    ASSERT_TRUE(device.Load("other", Beep(1.0f)));
    EXPECT_EQ(device.musicState(), MusicState::Stopped);
    // Once stopped, the device reports an empty track name instead of the last one played.
    EXPECT_EQ(device.musicName(), "");

    ASSERT_TRUE(device.PlayMusic("song"));
    device.StopMusic();
    EXPECT_EQ(device.musicState(), MusicState::Stopped);
    device.ResumeMusic();
    EXPECT_EQ(device.musicState(), MusicState::Stopped) << "resume does not restart a stop";

    struct VolumeCase {
        float in;
        float out;
    };
    // Volumes are held to the range 0 to 1: -1 becomes 0 and 3 becomes 1. NaN needs care of its
    // own, since every ordered comparison with it is false and a plain clamp would pass it
    // through; it has to end as 0.
    for (const VolumeCase& c :
         {VolumeCase{0.5f, 0.5f}, VolumeCase{-1.0f, 0.0f}, VolumeCase{3.0f, 1.0f},
          VolumeCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
        device.SetMusicVolume(c.in);
        EXPECT_FLOAT_EQ(device.musicVolume(), c.out) << c.in;
    }
}

TEST(SilentAudioDeviceTest, KeepsTheMusicLifeCycle) {
    SilentAudioDevice device;
    CheckMusicLifeCycle(device);
}

TEST(SilentAudioDeviceTest, CountsOnlyLoadedEffects) {
    SilentAudioDevice device;
    EXPECT_FALSE(device.audible());
    EXPECT_FALSE(device.PlayEffect("pop", 1.0f));
    ASSERT_TRUE(device.Load("pop", PcmBuffer{}));  // needs no samples
    EXPECT_TRUE(device.IsLoaded("pop"));
    EXPECT_TRUE(device.PlayEffect("pop", 0.5f));
    EXPECT_TRUE(device.PlayEffect("pop", 0.5f));
    // Three plays were asked for, but the first came before the load and was refused, so two are
    // counted.
    EXPECT_EQ(device.effectsPlayed(), 2);
}

TEST(AudioTest, TheProcessDeviceIsSilentUntilOneIsSet) {
    EXPECT_FALSE(Audio().audible());
    auto mine = std::make_unique<SilentAudioDevice>();
    // Ownership moves into SetAudioDevice on the next line, so the plain pointer is kept to
    // compare identities.
    SilentAudioDevice* raw = mine.get();
    auto previous = SetAudioDevice(std::move(mine));
    EXPECT_EQ(&Audio(), raw);
    // Setting null hands back the device that was in place and leaves Audio() with another one to
    // answer with, as it returns a reference and has no way to say "none".
    auto back = SetAudioDevice(nullptr);
    EXPECT_EQ(back.get(), raw);
    EXPECT_NE(&Audio(), raw);
    // The device is shared by the whole process, so the one found at the start is put back for the
    // tests that follow.
    SetAudioDevice(std::move(previous));
}

// Gives each test a device of its own on the dummy output. The driver variable has to be set
// before Open, because SDL reads it when audio starts. A fatal failure in SetUp makes googletest
// skip the test body, so the bodies may use the pointer without checking it.
class SdlMixerAudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        device = SdlMixerAudioDevice::Open(error);
        ASSERT_NE(device, nullptr) << error;
    }
    std::unique_ptr<SdlMixerAudioDevice> device;
};

TEST(OpenAudioDeviceTest, HeadlessRunsAreSilentWindowedRunsAreHeard) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(OpenAudioDevice(false)->audible());
    EXPECT_TRUE(OpenAudioDevice(true)->audible());
    // No output at all: the run goes on silently and the log says why.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The capture has to exist before the device is opened, or the warning would be written with
    // nothing there to record it.
    log::Capture capture;
    EXPECT_FALSE(OpenAudioDevice(true)->audible());
    EXPECT_TRUE(capture.Contains(log::Level::Warn, "running without sound"));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(SdlMixerAudioDeviceTest, KeepsTheMusicLifeCycle) {
    EXPECT_TRUE(device->audible());
    CheckMusicLifeCycle(*device);
}

TEST_F(SdlMixerAudioDeviceTest, EffectsShareASmallPool) {
    // Five seconds outlasts the loop below, so no effect ends by itself before the playing ones
    // are counted.
    ASSERT_TRUE(device->Load("long", Beep(5.0f)));
    ASSERT_TRUE(device->Load("music", Beep(5.0f)));
    ASSERT_TRUE(device->PlayMusic("music"));
    EXPECT_FALSE(device->PlayEffect("absent", 1.0f));
    // Asks for three more effects than there are channels. Each call must still succeed, since a
    // full pool makes room instead of refusing.
    for (int i = 0; i < AudioDevice::kEffectChannels + 3; ++i) {
        EXPECT_TRUE(device->PlayEffect("long", 0.5f)) << i;
    }
    // The oldest effects gave way; the music kept its channel.
    EXPECT_EQ(device->effectsPlaying(), AudioDevice::kEffectChannels);
    EXPECT_EQ(device->musicState(), MusicState::Playing);
}

TEST_F(SdlMixerAudioDeviceTest, UnusableBuffersAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::function<void(PcmBuffer&)> spoil;
    };
    // Each case breaks one property of a buffer that is otherwise good. Beep(0.1f) holds 4410
    // stereo frames, or 8820 samples: dropping one leaves half a frame, while 8820 still divides
    // evenly by 5, so that refusal has to come from the channel count itself.
    const Case cases[] = {
        {"empty", [](PcmBuffer& p) { p.samples.clear(); }},
        {"half a frame", [](PcmBuffer& p) { p.samples.pop_back(); }},
        {"five channels", [](PcmBuffer& p) { p.channels = 5; }},
        {"no rate", [](PcmBuffer& p) { p.sampleRate = 0; }},
    };
    for (const Case& c : cases) {
        PcmBuffer pcm = Beep(0.1f);
        c.spoil(pcm);
        log::Capture capture;
        EXPECT_FALSE(device->Load("bad", pcm)) << c.name;
        EXPECT_FALSE(device->IsLoaded("bad")) << c.name;
        // The log line must carry the sound's name in quotes, so that the reader can tell which
        // one was refused.
        EXPECT_TRUE(capture.Contains(log::Level::Error, "\"bad\"")) << c.name;
    }
}

}  // namespace
}  // namespace engine
