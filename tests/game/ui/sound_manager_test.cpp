// The sound and haptic switches, effects and the music across pauses, the launch page and
// restarts.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "game/ui/haptic_manager.hpp"
#include "game/ui/sound_manager.hpp"
#include "game/ui/sound_pieces.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A silent device that also records what it was asked to play.
class RecordingAudioDevice final : public engine::AudioDevice {
  public:
    // The defaulted comparison lets ElementsAre match whole entries. Volumes are compared exactly,
    // so a clip played at 0.8 does not match one expected at 0.7.
    struct Play {
        std::string name;
        float volume;
        friend bool operator==(const Play&, const Play&) = default;
    };

    // audible_ is only what the device reports: inner_ stays silent either way, so the path that
    // renders samples can run without producing sound.
    explicit RecordingAudioDevice(bool audible) : audible_(audible) {}

    [[nodiscard]] bool audible() const override { return audible_; }
    bool Load(std::string_view name, const engine::PcmBuffer& pcm) override {
        return inner_.Load(name, pcm);
    }
    [[nodiscard]] bool IsLoaded(std::string_view name) const override {
        return inner_.IsLoaded(name);
    }
    bool PlayEffect(std::string_view name, float volume) override {
        // Noted before forwarding and whatever the inner device answers, so the list holds
        // requests, not successful plays.
        effects.push_back({std::string(name), volume});
        return inner_.PlayEffect(name, volume);
    }
    bool PlayMusic(std::string_view name) override {
        // Counts PlayMusic alone. ResumeMusic leaves it untouched, which is how tests tell music
        // that continues from music that began again.
        ++musicStarts;
        return inner_.PlayMusic(name);
    }
    void PauseMusic() override { inner_.PauseMusic(); }
    void ResumeMusic() override { inner_.ResumeMusic(); }
    void StopMusic() override { inner_.StopMusic(); }
    void SetMusicVolume(float volume) override { inner_.SetMusicVolume(volume); }
    [[nodiscard]] float musicVolume() const override { return inner_.musicVolume(); }
    [[nodiscard]] engine::MusicState musicState() const override { return inner_.musicState(); }
    [[nodiscard]] std::string musicName() const override { return inner_.musicName(); }

    std::vector<Play> effects;
    int musicStarts = 0;

  private:
    bool audible_;
    engine::SilentAudioDevice inner_;
};

// A game process: a headless frame loop with the sound object, over a preference store kept in
// a folder, so that a restart reopens the same store.
class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests running side by side in separate folders; the
        // removal below clears what an earlier run with the same name left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("wumble_sound_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        Start();
    }
    void TearDown() override {
        // The store has to be closed before its folder is deleted.
        Stop();
        std::filesystem::remove_all(dir_);
    }

    // Store and audio device go in before the sound object is created, since that object reads its
    // switches from the one and loads its pieces into the other. Both setters hand back what was
    // installed before, for Stop() to restore.
    void Start() {
        previousStore_ = engine::SetPrefStore(engine::OpenPrefStore(dir_));
        auto device = std::make_unique<RecordingAudioDevice>(audibleDevice);
        // The raw pointer is taken before ownership moves to the engine; it is good until Stop()
        // swaps the device out.
        audio = device.get();
        previousDevice_ = engine::SetAudioDevice(std::move(device));
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime = std::make_unique<engine::Runtime>(options);
        sound = &CreateSoundObject(runtime->scene());
        haptic = HapticManager::instance;
        // At this point the sound object exists but has not seen a frame, so a test can set the
        // launch hold before the music gets a chance to start.
        if (beforeFirstFrame) {
            beforeFirstFrame(*this);
        }
        runtime->StepVirtualFrame();
    }
    void Stop() {
        // The runtime ends first, while its components can still reach the store and the device.
        // Each setter then returns this run's object, and dropping that result destroys it.
        runtime.reset();
        sound = nullptr;
        haptic = nullptr;
        engine::SetAudioDevice(std::move(previousDevice_));
        engine::SetPrefStore(std::move(previousStore_));
    }
    // The folder is kept, so switches survive only if they were written to the store. runtime,
    // sound, haptic and audio point to new objects afterwards, and no earlier copy of them may be
    // used.
    void Restart() {
        Stop();
        Start();
    }

  public:
    // Reached by the case tables' functions.
    [[nodiscard]] bool musicMuted() const { return audio->musicVolume() == 0.0f; }
    [[nodiscard]] engine::MusicState music() const { return audio->musicState(); }

    // Set before a Restart: the device's kind, and what runs before the first frame.
    bool audibleDevice = false;
    std::function<void(SoundTest&)> beforeFirstFrame;

    std::unique_ptr<engine::Runtime> runtime;
    SoundManager* sound = nullptr;
    HapticManager* haptic = nullptr;
    RecordingAudioDevice* audio = nullptr;

    // Whether the haptic setting is offered.
    test::ExperimentsDouble experiments;

  private:
    std::filesystem::path dir_;
    test::ServicesReset services_;
    ServiceHandle<Experiments> experimentsInstalled_ = Install<Experiments>(experiments);
    std::unique_ptr<engine::PrefStore> previousStore_;
    std::unique_ptr<engine::AudioDevice> previousDevice_;
};

TEST_F(SoundTest, FreshInstallHasEffectsAndMusicOn) {
    EXPECT_TRUE(sound->isSound);
    EXPECT_TRUE(sound->isMusic);
    // The keys hold 0 for on, and the first start writes them: an absent key would read as -1
    // here.
    EXPECT_EQ(engine::Prefs().GetInt("SOUND", -1), 0);
    EXPECT_EQ(engine::Prefs().GetInt("MUSIC", -1), 0);
    EXPECT_EQ(music(), engine::MusicState::Playing);
    EXPECT_EQ(audio->musicName(), "music");
    EXPECT_FALSE(musicMuted());
}

TEST_F(SoundTest, SwitchesSurviveARestart) {
    struct Case {
        const char* name;
        // Each flip is one TurnSound(false) or TurnMusic(false). Two music flips take MUSIC from 0
        // to 1 and back to 0, so that case ends with music on.
        int soundFlips;
        int musicFlips;
        bool sound;
        bool music;
    };
    const Case cases[] = {
        {"nothing changed", 0, 0, true, true},
        {"effects off", 1, 0, false, true},
        {"music off", 0, 1, true, false},
        {"both off", 1, 1, false, false},
        {"music off and on again", 0, 2, true, true},
    };
    for (const Case& c : cases) {
        engine::Prefs().DeleteAll();
        Restart();
        for (int i = 0; i < c.soundFlips; ++i) {
            sound->TurnSound(false);
        }
        for (int i = 0; i < c.musicFlips; ++i) {
            sound->TurnMusic(false);
        }
        // Without this second restart the checks would only read the state still in memory.
        Restart();
        EXPECT_EQ(sound->isSound, c.sound) << c.name;
        EXPECT_EQ(sound->isMusic, c.music) << c.name;
        EXPECT_EQ(engine::Prefs().GetInt("SOUND"), c.sound ? 0 : 1) << c.name;
        EXPECT_EQ(engine::Prefs().GetInt("MUSIC"), c.music ? 0 : 1) << c.name;
        EXPECT_EQ(musicMuted(), !c.music) << c.name;
        EXPECT_EQ(music(), engine::MusicState::Playing) << "muted music keeps running: " << c.name;
    }
}

TEST_F(SoundTest, MusicSwitchMutesAtOnceAndKeepsThePlace) {
    const int starts = audio->musicStarts;
    sound->TurnMusic(false);
    EXPECT_TRUE(musicMuted());
    EXPECT_EQ(engine::Prefs().GetInt("MUSIC"), 1);
    // false asks for a flip, not for off: the same call that muted the music now brings it back.
    // true, used below, applies the current switch without changing it.
    sound->TurnMusic(false);
    EXPECT_FALSE(musicMuted());
    EXPECT_EQ(audio->musicStarts, starts) << "unmuting continues, it does not restart";
    // Applying without a change stores the switch again and changes nothing.
    sound->TurnMusic(true);
    EXPECT_FALSE(musicMuted());
    EXPECT_EQ(engine::Prefs().GetInt("MUSIC"), 0);
}

TEST_F(SoundTest, NamedEffectsPlayTheirClipsAtTheirVolumes) {
    // PlayClickBox and PlayClickSpawnBox share the clip clickBox and differ only in volume, 1.0
    // against 0.8.
    sound->PlayClickBox();
    sound->PlayClickPrize();
    sound->PlayClickSpawnBox();
    sound->PlayClickCollectCoin();
    sound->PlayNewBox();
    sound->PlayRocket();
    sound->PlayCrazyTitle();
    using Play = RecordingAudioDevice::Play;
    EXPECT_THAT(audio->effects,
                ElementsAre(Play{"clickBox", 1.0f}, Play{"clickPrize", 0.7f},
                            Play{"clickBox", 0.8f}, Play{"clickCollectCoin", 1.0f},
                            Play{"newBox", 1.0f}, Play{"rocket", 1.0f}, Play{"crazyTitle", 1.0f}));
}

TEST_F(SoundTest, NoEffectPlaysWhilePausedOffOrMissing) {
    struct Case {
        const char* name;
        void (*enter)(SoundTest&);
        void (*leave)(SoundTest&);
    };
    const Case cases[] = {
        {"app paused", [](SoundTest& t) { t.runtime->Pause(); },
         [](SoundTest& t) { t.runtime->Resume(); }},
        {"window unfocused", [](SoundTest& t) { t.runtime->Focus(false); },
         [](SoundTest& t) { t.runtime->Focus(true); }},
        {"launch page up", [](SoundTest& t) { t.sound->ChangeMusicState(true); },
         [](SoundTest& t) { t.sound->ChangeMusicState(false); }},
        {"effects off", [](SoundTest& t) { t.sound->TurnSound(false); },
         [](SoundTest& t) { t.sound->TurnSound(false); }},
    };
    // leave has to undo enter completely, because the next case starts from what it leaves. For
    // the effects case that is a second flip, back to on.
    for (const Case& c : cases) {
        audio->effects.clear();
        c.enter(*this);
        sound->PlayClickBox();
        sound->PlaySingle(sound->rocket, 1.0f);
        EXPECT_THAT(audio->effects, IsEmpty()) << c.name;
        c.leave(*this);
        sound->PlayClickBox();
        // Exactly one: the two effects requested during the block were dropped, not held back for
        // later.
        EXPECT_EQ(audio->effects.size(), 1u) << c.name;
    }
    audio->effects.clear();
    sound->PlaySingle(nullptr, 1.0f);
    EXPECT_THAT(audio->effects, IsEmpty());
}

TEST_F(SoundTest, FrameLoopPauseHoldsTheMusicWhereItIs) {
    const int starts = audio->musicStarts;
    ASSERT_TRUE(runtime->Pause());
    EXPECT_TRUE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Paused);
    // A frame in the paused state must not bring the music back.
    runtime->StepVirtualFrame();
    EXPECT_EQ(music(), engine::MusicState::Paused);
    ASSERT_TRUE(runtime->Resume());
    EXPECT_FALSE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Playing);
    EXPECT_EQ(audio->musicStarts, starts);

    runtime->Focus(false);
    EXPECT_EQ(music(), engine::MusicState::Paused);
    runtime->Focus(true);
    EXPECT_EQ(music(), engine::MusicState::Playing);
}

TEST_F(SoundTest, LaunchPageStopsTheMusicUntilItEnds) {
    // The launch page stops the music, where the background only pauses it. It is a hold of its
    // own beside the app's pause, and the music returns once both are gone.
    sound->ChangeMusicState(true);
    EXPECT_TRUE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Stopped);
    // Focus coming and going under the launch page does not start the music.
    runtime->Focus(false);
    runtime->Focus(true);
    EXPECT_TRUE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Stopped);
    // The page ends while the app is in the background: the music waits for the return.
    runtime->Pause();
    // The launch hold ends here, yet isPaused stays true because the app is still paused; Resume()
    // then lifts the last hold and the music starts from Stopped.
    sound->ChangeMusicState(false);
    EXPECT_TRUE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Stopped);
    runtime->Resume();
    EXPECT_FALSE(sound->isPaused);
    EXPECT_EQ(music(), engine::MusicState::Playing);
}

TEST_F(SoundTest, OneSoundObjectSurvivesSceneLoads) {
    SoundManager* first = sound;
    engine::GameObject& extra = runtime->scene().CreateObject("Another");
    extra.AddComponent<SoundManager>();
    // The second SoundManager gives way during this frame; its whole object goes, not just the
    // component.
    runtime->StepVirtualFrame();
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_EQ(runtime->scene().Find("Another"), nullptr) << "the later copy destroyed itself";
    EXPECT_EQ(&CreateSoundObject(runtime->scene()), first);

    // The sound object has to outlast the reload at the same address, as the pointer first is
    // compared again after it.
    runtime->scene().Reload();
    runtime->StepVirtualFrame();
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_NE(runtime->scene().Find("SoundManager"), nullptr);
    EXPECT_EQ(music(), engine::MusicState::Playing);
}

TEST_F(SoundTest, HapticSwitchFollowsTheExperiment) {
    struct Case {
        const char* name;
        bool offered;
        int stored;  // −1: absent
        bool on;
        int storedAfter;
    };
    // Without the offer a stored 1 is overwritten with 0 and haptics are off. With it, an absent
    // key counts as on and stays absent: the default is read, not written.
    const Case cases[] = {
        {"not offered, fresh", false, -1, false, 0}, {"not offered, was on", false, 1, false, 0},
        {"offered, fresh", true, -1, true, -1},      {"offered, on", true, 1, true, 1},
        {"offered, off", true, 0, false, 0},
    };
    for (const Case& c : cases) {
        engine::Prefs().DeleteAll();
        if (c.stored >= 0) {
            engine::Prefs().SetInt("HAPTIC", c.stored);
        }
        experiments.haptic = c.offered;
        Restart();
        ASSERT_NE(haptic, nullptr);
        EXPECT_EQ(HapticManager::ShouldShowHapticSetting(), c.offered) << c.name;
        EXPECT_EQ(haptic->IsHapticOn(), c.on) << c.name;
        EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), c.storedAfter) << c.name;
    }
}

TEST_F(SoundTest, HapticFlipIsStoredAndRead) {
    experiments.haptic = true;
    engine::Prefs().DeleteAll();  // the first start, without the setting, stored 0
    Restart();
    ASSERT_TRUE(haptic->IsHapticOn());
    haptic->ChangeHapticSwitchState();
    EXPECT_FALSE(haptic->IsHapticOn());
    EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), 0);
    // This restart shows that the stored 0 is kept, the later one that flipping back is kept too.
    Restart();
    EXPECT_FALSE(haptic->IsHapticOn());
    haptic->ChangeHapticSwitchState();
    Restart();
    EXPECT_TRUE(haptic->IsHapticOn());
    haptic->Generate(HapticTypes::LightImpact);  // no effect on this build, and no failure
}

// Headless runs need no samples: the pieces are known by name only, and the music state is
// kept as a windowed run keeps it.
TEST_F(SoundTest, SilentDeviceGetsNamesWithoutRendering) {
    for (std::string_view name : SoundPieces::kNames) {
        EXPECT_TRUE(audio->IsLoaded(name)) << name;
    }
    ASSERT_NE(sound->clickBox, nullptr);
    EXPECT_EQ(sound->clickBox->seconds, 0.0);
    ASSERT_NE(sound->musicSource.clip, nullptr);
    EXPECT_EQ(sound->musicSource.clip->name, "music");
}

// An audible device gets rendered pieces; the music is rendered on a worker and arrives through
// the main queue, then starts unless the launch page holds it.
TEST_F(SoundTest, RenderedMusicArrivesAndRespectsTheLaunchHold) {
    // SetUp() already ran a start with a silent device, so both settings take effect with the
    // Restart() below. The hold must be in place early, or the arriving music would start playing.
    audibleDevice = true;
    beforeFirstFrame = [](SoundTest& t) { t.sound->ChangeMusicState(true); };
    Restart();
    ASSERT_NE(sound->clickBox, nullptr);
    EXPECT_GT(sound->clickBox->seconds, 0.05);
    // The worker needs real time, so the loop sleeps, up to 1200 × 50 ms = 60 s; the virtual frame
    // is what lets the main queue deliver the result. Sleeping alone would never see the music
    // arrive.
    for (int i = 0; i < 1200 && !audio->IsLoaded("music"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        runtime->StepVirtualFrame();
    }
    ASSERT_TRUE(audio->IsLoaded("music")) << "the music never arrived";
    ASSERT_NE(sound->musicSource.clip, nullptr);
    EXPECT_GT(sound->musicSource.clip->seconds, 30.0);
    // The clip is set but has not been started; lifting the hold must start it without another
    // frame.
    EXPECT_EQ(music(), engine::MusicState::Stopped) << "held by the launch page";
    sound->ChangeMusicState(false);
    EXPECT_EQ(music(), engine::MusicState::Playing);
    EXPECT_EQ(audio->musicName(), "music");
}

}  // namespace
}  // namespace wumble
