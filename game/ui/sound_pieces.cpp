/*
 * Synthesises the music loop and the effects from lists of tones, loads them into the audio device
 * and hands the clips to the SoundManager on the same object. Awake renders the effects on the
 * spot, while the music is rendered on a worker thread and comes back through the main queue. The
 * worker itself never writes clips_ or loaded_; both change only in Loaded. With a silent device
 * nothing is rendered, and each name is loaded with an empty buffer.
 */
#include "game/ui/sound_pieces.hpp"

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/main_queue.hpp"

#include "engine/audio/audio_device.hpp"
#include "engine/audio/synth.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "game/ui/haptic_manager.hpp"
#include "game/ui/sound_manager.hpp"

namespace wumble {

namespace {

using engine::synth::Envelope;
using engine::synth::Mix;
using engine::synth::NoteHz;
using engine::synth::Tone;
using engine::synth::Wave;

constexpr int kRate = 44100;

// Music: 90 beats a minute, 16 bars of four beats (about 42.7 seconds), in C major pentatonic.
constexpr float kBeat = 60.0f / 90.0f;
// Must match the number of rows in kMelody, which RenderMusic indexes by bar. A multiple of four
// also lets the chord cycle finish on G at the loop's end.
constexpr int kBars = 16;
constexpr float kBar = 4.0f * kBeat;

// MIDI notes.
enum : int { A2 = 45, F2 = 41, G2 = 43, C3 = 48, F3 = 53, G3 = 55, A3 = 57, B3 = 59 };
enum : int { C4 = 60, D4 = 62, E4 = 64, G4 = 67, A4 = 69 };
enum : int { C5 = 72, D5 = 74, E5 = 76, G5 = 79, A5 = 81, C6 = 84, E6 = 88, G6 = 91 };
// Zero lies far below the notes used here, so it can stand for silence.
constexpr int kRest = 0;

// The order of the pad notes matters: RenderMusic takes a note's place in the stereo field from
// its index, and the bells step through the same indices.
struct Chord {
    int bass;
    std::array<int, 3> pad;
};
// C, Am, F, G, every four bars: ends on G, which leads back to the C at the loop's start.
constexpr std::array<Chord, 4> kChords = {{
    {C3, {C4, E4, G4}},
    {A2, {A3, C4, E4}},
    {F2, {F3, A3, C4}},
    {G2, {G3, B3, D4}},
}};

// The beats of one bar should add up to four, as in 1.5 + 0.5 + 1 + 1. Each bar starts from its
// own barStart, so a wrong sum leaves a gap or an overlap at that bar's end but does not shift the
// bars after it.
struct MelodyNote {
    int note;  // kRest for silence
    float beats;
};
// Four beats per bar; the second half rises and ends on D, resolving into the loop's start.
const std::vector<std::vector<MelodyNote>> kMelody = {
    {{E5, 1}, {G5, 1}, {E5, 1}, {D5, 1}},       {{C5, 2}, {A4, 1}, {C5, 1}},
    {{A4, 1.5f}, {G4, 0.5f}, {A4, 1}, {C5, 1}}, {{D5, 3}, {kRest, 1}},
    {{G5, 1}, {E5, 1}, {D5, 1}, {C5, 1}},       {{A4, 1}, {C5, 1}, {E5, 2}},
    {{D5, 1}, {C5, 1}, {A4, 1}, {G4, 1}},       {{C5, 3}, {kRest, 1}},
    {{C5, 1}, {D5, 1}, {E5, 1}, {G5, 1}},       {{A5, 2}, {G5, 1}, {E5, 1}},
    {{G5, 1}, {E5, 1}, {D5, 1}, {C5, 1}},       {{D5, 2}, {E5, 1}, {D5, 1}},
    {{E5, 1.5f}, {D5, 0.5f}, {C5, 1}, {A4, 1}}, {{C5, 2}, {E5, 2}},
    {{D5, 1}, {C5, 1}, {A4, 1}, {C5, 1}},       {{D5, 3}, {kRest, 1}},
};

// Fills in what every tone here needs, with start and hold in seconds. Filter, pan, vibrato, sweep
// and seed keep the defaults of Tone unless the caller sets them before adding the tone to a mix.
Tone Voice(Wave wave, float hz, float start, float hold, float gain, Envelope envelope) {
    Tone t;
    t.wave = wave;
    t.frequency = hz;
    t.start = start;
    t.hold = hold;
    t.gain = gain;
    t.envelope = envelope;
    return t;
}

engine::PcmBuffer RenderMusic() {
    // Exactly 16 bars long, so the last beat of the loop runs straight into the first.
    Mix mix(kRate, kBars * kBar, true);
    for (int bar = 0; bar < kBars; ++bar) {
        // One chord per bar: bar 5 gives 5 % 4 = 1, the A minor chord.
        const Chord& chord = kChords[static_cast<std::size_t>(bar % 4)];
        const float barStart = static_cast<float>(bar) * kBar;

        // Pads: two slightly detuned, softened triangles per chord note, spread left and right.
        for (std::size_t i = 0; i < chord.pad.size(); ++i) {
            // The detune is in cents, so dividing by 100 moves the note number by 0.05 of a
            // semitone either way. Two tones this close drift in and out of step, which makes the
            // pad sound wider.
            for (float detune : {-5.0f, 5.0f}) {
                Tone pad = Voice(Wave::Triangle,
                                 NoteHz(static_cast<float>(chord.pad[i]) + detune / 100.0f),
                                 barStart, kBar, 0.05f, {0.9f, 0.6f, 0.8f, 1.2f});
                pad.lowPassHz = 900.0f;
                // The index spreads the three notes to -0.4, 0 and 0.4, and the detune moves each
                // twin by 0.2. The lowest note thus sits at -0.6 and -0.2, the highest at 0.2 and
                // 0.6.
                pad.pan = (static_cast<float>(i) - 1.0f) * 0.4f + detune * 0.04f;
                pad.vibratoHz = 0.3f;
                pad.vibratoCents = 3.0f;
                mix.Add(pad);
            }
        }

        // Bass: the root on beats one and three, with a quiet octave for small speakers.
        for (int half = 0; half < 2; ++half) {
            // The halves start at beats 0 and 2 of the bar. Each is held for 1.6 beats, about 1.07
            // seconds, which leaves 0.4 of a beat before the next root.
            const float start = barStart + static_cast<float>(half) * 2.0f * kBeat;
            const auto root = static_cast<float>(chord.bass);
            mix.Add(Voice(Wave::Sine, NoteHz(root), start, 1.6f * kBeat, 0.22f,
                          {0.02f, 0.4f, 0.6f, 0.35f}));
            Tone octave = Voice(Wave::Triangle, NoteHz(root + 12.0f), start, 1.6f * kBeat, 0.04f,
                                {0.02f, 0.3f, 0.5f, 0.3f});
            octave.lowPassHz = 600.0f;
            mix.Add(octave);
        }

        // Melody: a rounded triangle with a little vibrato.
        float beat = 0.0f;
        for (const MelodyNote& n : kMelody[static_cast<std::size_t>(bar)]) {
            if (n.note != kRest) {
                // Held for 85% of its written length: a one-beat note lasts about 0.57 of 0.67
                // seconds, so repeated notes are heard apart.
                Tone lead = Voice(Wave::Triangle, NoteHz(static_cast<float>(n.note)),
                                  barStart + beat * kBeat, n.beats * kBeat * 0.85f, 0.16f,
                                  {0.02f, 0.25f, 0.55f, 0.4f});
                lead.lowPassHz = 2400.0f;
                lead.vibratoHz = 5.0f;
                lead.vibratoCents = 7.0f;
                mix.Add(lead);
            }
            // Rests advance the beat as well, so whatever follows them keeps its place in the bar.
            beat += n.beats;
        }

        // Bells in the second half: the chord tones an octave up, one per beat.
        if (bar >= kBars / 2) {
            // Walks up the chord and back down: over C major the bells play C5, E5, G5, E5.
            const std::array<int, 4> order = {0, 1, 2, 1};
            for (int b = 0; b < 4; ++b) {
                const int note =
                    chord.pad[static_cast<std::size_t>(order[static_cast<std::size_t>(b)])] + 12;
                Tone bell = Voice(Wave::Sine, NoteHz(static_cast<float>(note)),
                                  barStart + static_cast<float>(b) * kBeat, 0.05f, 0.05f,
                                  {0.005f, 0.6f, 0.0f, 0.6f});
                bell.pan = b % 2 == 0 ? -0.35f : 0.35f;
                mix.Add(bell);
            }
        }
    }
    // Comes after the loops so that the filter covers pads, bass, melody and bells alike.
    mix.LowPass(7000.0f);
    return mix.ToPcm(0.32f);
}

// A short, round pop: a falling sine with a soft click of filtered noise.
engine::PcmBuffer RenderClickBox() {
    Mix mix(kRate, 0.18f, false);
    Tone body = Voice(Wave::Sine, 880.0f, 0.0f, 0.06f, 0.8f, {0.002f, 0.05f, 0.4f, 0.06f});
    body.endFrequency = 330.0f;
    mix.Add(body);
    Tone click = Voice(Wave::Noise, 1.0f, 0.0f, 0.008f, 0.2f, {0.001f, 0.0f, 1.0f, 0.02f});
    click.lowPassHz = 3000.0f;
    // A fixed seed gives the same noise at each render; the three noise tones in these pieces use
    // different ones.
    click.seed = 11;
    mix.Add(click);
    return mix.ToPcm(0.55f);
}

// A two-note chime (G then C) with soft overtones.
engine::PcmBuffer RenderClickPrize() {
    Mix mix(kRate, 0.7f, false);
    // The C enters after 0.09 seconds while the G, held for 0.45, still sounds, so the two overlap
    // into a chord.
    const std::array<std::pair<int, float>, 2> notes = {{{G5, 0.0f}, {C6, 0.09f}}};
    for (const auto& [note, start] : notes) {
        const float hz = NoteHz(static_cast<float>(note));
        const Envelope ring{0.003f, 0.45f, 0.0f, 0.15f};
        // The overtones at two and three times the pitch are both quieter (0.15 and 0.05 against
        // 0.5) and shorter (0.25 and 0.12 seconds against 0.45), so the chime starts bright and
        // fades to its plain note.
        mix.Add(Voice(Wave::Sine, hz, start, 0.45f, 0.5f, ring));
        mix.Add(Voice(Wave::Sine, hz * 2.0f, start, 0.25f, 0.15f, {0.003f, 0.25f, 0.0f, 0.1f}));
        mix.Add(Voice(Wave::Sine, hz * 3.0f, start, 0.12f, 0.05f, {0.002f, 0.12f, 0.0f, 0.05f}));
    }
    return mix.ToPcm(0.5f);
}

// The coin: a soft pulse jumping up a fourth.
engine::PcmBuffer RenderClickCollectCoin() {
    Mix mix(kRate, 0.45f, false);
    // Note 83 is the B five semitones under E6 (88), which makes the jump a fourth.
    Tone low = Voice(Wave::Square, NoteHz(83.0f), 0.0f, 0.07f, 0.35f, {0.002f, 0.0f, 1.0f, 0.01f});
    low.pulseWidth = 0.25f;
    low.lowPassHz = 4000.0f;
    mix.Add(low);
    // Starts 5 milliseconds after the low note's hold ends at 0.07, so the pair is heard as one
    // jump rather than two notes together.
    Tone high = Voice(Wave::Square, NoteHz(static_cast<float>(E6)), 0.075f, 0.12f, 0.35f,
                      {0.002f, 0.2f, 0.3f, 0.2f});
    high.pulseWidth = 0.25f;
    high.lowPassHz = 4000.0f;
    mix.Add(high);
    return mix.ToPcm(0.45f);
}

// A new box lands: a low thud, a breath of air and a small bright note.
engine::PcmBuffer RenderNewBox() {
    Mix mix(kRate, 0.45f, false);
    Tone thud = Voice(Wave::Sine, 220.0f, 0.0f, 0.12f, 0.7f, {0.005f, 0.12f, 0.3f, 0.1f});
    // The thud falls a full octave, from 220 to 110 Hz.
    thud.endFrequency = 110.0f;
    mix.Add(thud);
    Tone air = Voice(Wave::Noise, 1.0f, 0.0f, 0.15f, 0.25f, {0.03f, 0.1f, 0.5f, 0.12f});
    air.lowPassHz = 1200.0f;
    // The filter closes from 1200 to 300 Hz while the noise sounds, so the air grows duller as it
    // dies away.
    air.lowPassEndHz = 300.0f;
    air.seed = 23;
    mix.Add(air);
    // Delayed by 0.06 seconds so the thud is heard first.
    mix.Add(Voice(Wave::Triangle, NoteHz(static_cast<float>(E5)), 0.06f, 0.1f, 0.15f,
                  {0.005f, 0.15f, 0.2f, 0.15f}));
    return mix.ToPcm(0.5f);
}

// A rocket: rising, opening noise over a rising soft saw.
engine::PcmBuffer RenderRocket() {
    Mix mix(kRate, 1.25f, false);
    Tone rush = Voice(Wave::Noise, 1.0f, 0.0f, 0.85f, 0.5f, {0.35f, 0.0f, 1.0f, 0.35f});
    rush.lowPassHz = 400.0f;
    // The cutoff opens from 400 to 2500 Hz, which is what makes the noise seem to rise.
    rush.lowPassEndHz = 2500.0f;
    rush.seed = 37;
    mix.Add(rush);
    Tone engineTone = Voice(Wave::Saw, 110.0f, 0.0f, 0.85f, 0.12f, {0.3f, 0.0f, 1.0f, 0.35f});
    // Climbs two octaves, 110 to 440 Hz, over the same 0.85 second hold as the noise, so both
    // layers rise and end together.
    engineTone.endFrequency = 440.0f;
    engineTone.lowPassHz = 800.0f;
    mix.Add(engineTone);
    return mix.ToPcm(0.45f);
}

// The crazy-mode title: a quick rising arpeggio that rings out on a shimmering chord.
engine::PcmBuffer RenderCrazyTitle() {
    Mix mix(kRate, 1.1f, false);
    const std::array<int, 5> run = {C5, E5, G5, C6, E6};
    for (std::size_t i = 0; i < run.size(); ++i) {
        // The five notes start at 0, 0.07, 0.14, 0.21 and 0.28 seconds. All but the last are held
        // for 0.08, slightly longer than one step, so the run has no gaps.
        const float start = 0.07f * static_cast<float>(i);
        const bool last = i + 1 == run.size();
        Tone t = Voice(Wave::Triangle, NoteHz(static_cast<float>(run[i])), start,
                       last ? 0.35f : 0.08f, 0.3f, {0.004f, 0.1f, 0.6f, last ? 0.45f : 0.12f});
        t.lowPassHz = 3500.0f;
        if (last) {
            t.vibratoHz = 6.0f;
            t.vibratoCents = 12.0f;
        }
        mix.Add(t);
    }
    // The start of 0.28 is 4 * 0.07, the moment the last note of the run begins. A change to the
    // run's step or length has to be carried over here.
    for (int note : {C6, G6}) {
        Tone shimmer = Voice(Wave::Sine, NoteHz(static_cast<float>(note)), 0.28f, 0.3f, 0.1f,
                             {0.02f, 0.2f, 0.5f, 0.4f});
        shimmer.vibratoHz = 7.0f;
        shimmer.vibratoCents = 15.0f;
        mix.Add(shimmer);
    }
    return mix.ToPcm(0.5f);
}

}  // namespace

// Static and without access to any component state, so the worker thread can call it while the
// main thread goes on.
engine::PcmBuffer SoundPieces::Render(std::string_view name) {
    if (name == kMusic) {
        return RenderMusic();
    }
    if (name == kClickBox) {
        return RenderClickBox();
    }
    if (name == kClickPrize) {
        return RenderClickPrize();
    }
    if (name == kClickCollectCoin) {
        return RenderClickCollectCoin();
    }
    if (name == kNewBox) {
        return RenderNewBox();
    }
    if (name == kRocket) {
        return RenderRocket();
    }
    if (name == kCrazyTitle) {
        return RenderCrazyTitle();
    }
    return {};
}

void SoundPieces::Loaded(std::size_t index, const engine::PcmBuffer& pcm) {
    // Filled in even when loading fails; clip() consults loaded_ and withholds such an entry. The
    // array never moves its elements, so pointers handed out stay valid for as long as this
    // component lives.
    clips_[index] = {std::string(kNames[index]), pcm.seconds()};
    loaded_[index] = engine::Audio().Load(kNames[index], pcm);
    if (!loaded_[index]) {
        engine::log::Warn("sound \"" + std::string(kNames[index]) + "\" is left out");
    }
}

void SoundPieces::Awake() {
    const bool audible = engine::Audio().audible();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // The slot stays unloaded until the worker's result arrives, so clip(kMusic) is null
        // further down. That matters because SetMusicClip ignores a pointer it already holds:
        // handing out the slot early would keep the finished track from starting.
        if (kNames[i] == kMusic && audible) {
            continue;
        }
        Loaded(i, audible ? Render(kNames[i]) : engine::PcmBuffer{});
    }
    SoundManager* manager = gameObject().GetComponent<SoundManager>();
    if (manager != nullptr) {
        manager->clickBox = clip(kClickBox);
        manager->clickPrize = clip(kClickPrize);
        manager->clickCollectCoin = clip(kClickCollectCoin);
        manager->newBox = clip(kNewBox);
        manager->rocket = clip(kRocket);
        manager->crazyTitle = clip(kCrazyTitle);
        manager->SetMusicClip(clip(kMusic));
    }
    if (!audible) {
        return;
    }
    // The render needs no member, but the job it posts does and may run after the component is
    // gone, hence the captured lifetime token. The thread is the last member declared, so it is
    // destroyed, and joined, before the clips.
    musicRender_ = std::jthread([this, lifetime = Lifetime()] {
        // Shared, so that copying the queued job does not copy the samples.
        auto pcm = std::make_shared<engine::PcmBuffer>(Render(kMusic));
        engine::MainQueue::Instance().Post([this, lifetime, pcm] {
            if (lifetime.expired()) {
                return;
            }
            constexpr std::size_t kMusicIndex = 0;
            // Stops the build if kNames is reordered, since the job would then overwrite an
            // effect's slot with the music.
            static_assert(kNames[kMusicIndex] == kMusic);
            Loaded(kMusicIndex, *pcm);
            // Looked up again instead of captured, because the manager may have gone during the
            // render.
            if (SoundManager* owner = gameObject().GetComponent<SoundManager>()) {
                owner->SetMusicClip(clip(kMusic));
            }
        });
    });
}

// Answers null for an unknown name, for a piece that failed to load and for music still being
// rendered. PlaySingle drops a null clip, so callers need no check of their own. The clip remains
// owned by this component.
const engine::AudioClip* SoundPieces::clip(std::string_view name) const {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return loaded_[i] ? &clips_[i] : nullptr;
        }
    }
    return nullptr;
}

SoundManager& CreateSoundObject(engine::Scene& scene) {
    // An instance already marked as destroyed counts as none, so a new object is made in its
    // place.
    if (SoundManager::instance != nullptr && !SoundManager::instance->IsDestroyed()) {
        return *SoundManager::instance;
    }
    engine::GameObject& object = scene.CreateObject("SoundManager");
    SoundManager& manager = object.AddComponent<SoundManager>();
    object.AddComponent<HapticManager>();
    // Added after the manager, because Awake runs as the component is added and looks for the
    // manager on this object; in the other order the effect clips would never be set.
    object.AddComponent<SoundPieces>();
    return manager;
}

}  // namespace wumble
