// Tones, envelopes, filters and mixing of the synthesiser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/pcm.hpp"
#include "engine/audio/synth.hpp"

namespace engine::synth {
namespace {

// Frame ranges below are written as parts of this rate: kRate / 10 is 4410 frames, or 0.1 s.
constexpr int kRate = 44100;

// Picks one side of an interleaved stereo buffer, 0 for left and 1 for right, over the frames from
// `from` up to but not including `to`. The default end is the largest size_t, so the buffer's own
// length stops the loop. The factor 2 makes it fit stereo buffers only.
std::vector<int> Channel(const PcmBuffer& pcm, int channel, std::size_t from = 0,
                         std::size_t to = static_cast<std::size_t>(-1)) {
    std::vector<int> out;
    for (std::size_t f = from; f < pcm.frames() && f < to; ++f) {
        out.push_back(pcm.samples[f * 2 + static_cast<std::size_t>(channel)]);
    }
    return out;
}

int ZeroCrossings(const std::vector<int>& s) {
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        // Zero counts as positive, so touching zero from above is no crossing. A full cycle of a
        // plain wave gives two.
        if ((s[i - 1] < 0) != (s[i] < 0)) {
            ++crossings;
        }
    }
    return crossings;
}

double Rms(const std::vector<int>& s) {
    double sum = 0;
    for (int v : s) {
        sum += static_cast<double>(v) * v;
    }
    // An empty range gives 0 instead of a division by zero. The result is in sample units, where
    // full scale is 32768.
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Mean size of the step from one sample to the next: large for bright sounds.
double MeanStep(const std::vector<int>& s) {
    double sum = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        sum += std::abs(s[i] - s[i - 1]);
    }
    return s.size() > 1 ? sum / static_cast<double>(s.size() - 1) : 0.0;
}

// Without attack, decay or release the tone has its full level from the first frame to the end of
// the hold, so what a test measures depends only on the setting it changes.
Tone Held(Wave wave, float hz, float seconds) {
    Tone t;
    t.wave = wave;
    t.frequency = hz;
    t.hold = seconds;
    t.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    return t;
}

TEST(SynthTest, NoteNumbersToFrequencies) {
    struct Case {
        float note;
        float hz;
    };
    // Twelve notes make an octave, which doubles the frequency, and note 69 is 440 Hz: 57 is one
    // octave down at 220, and 60 gives 440 * 2^(-9/12) = 261.6256.
    for (const Case& c : {Case{69, 440.0f}, Case{57, 220.0f}, Case{81, 880.0f}, Case{60, 261.6256f},
                          Case{72, 523.2511f}}) {
        EXPECT_NEAR(NoteHz(c.note), c.hz, 0.01f) << c.note;
    }
}

TEST(SynthTest, EnvelopeShape) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. At 0.2 s the decay is half
    // done, midway between 1 and 0.5, so 0.75. With a hold of 0.05 s the attack only reaches 0.5;
    // at 0.25 s half the release has passed, which leaves 0.25.
    const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case {
        const char* name;
        float hold;
        float t;
        float level;
    };
    const Case cases[] = {
        {"before the start", 1.0f, -0.1f, 0.0f},
        {"start", 1.0f, 0.0f, 0.0f},
        {"half the attack", 1.0f, 0.05f, 0.5f},
        {"peak", 1.0f, 0.1f, 1.0f},
        {"half the decay", 1.0f, 0.2f, 0.75f},
        {"sustain", 1.0f, 0.8f, 0.5f},
        {"half the release", 1.0f, 1.2f, 0.25f},
        {"after the release", 1.0f, 1.5f, 0.0f},
        // Released during the attack: falls from the level it had reached.
        {"early release", 0.05f, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EnvelopeLevel(e, c.hold, c.t), c.level, 1e-4f) << c.name;
    }
}

// Every wave of 220 Hz crosses zero about 440 times a second, also the band-limited ones.
TEST(SynthTest, WavesHaveTheirPitch) {
    for (Wave wave : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Saw}) {
        Mix mix(kRate, 1.0f, false);
        mix.Add(Held(wave, 220.0f, 1.0f));
        const PcmBuffer pcm = mix.ToPcm(0.5f);
        const int crossings = ZeroCrossings(Channel(pcm, 0));
        EXPECT_NEAR(crossings, 440, 6) << static_cast<int>(wave);
        EXPECT_LT(std::abs(Analyse(pcm).dcOffset), 0.01) << static_cast<int>(wave);
    }
}

TEST(SynthTest, NarrowPulseCarriesNoOffset) {
    Tone t = Held(Wave::Square, 300.0f, 1.0f);
    // High for a fifth of the cycle and low for the rest, a plain pulse between 1 and -1 would
    // average 0.2 - 0.8 = -0.6, so the synthesiser has to take that offset out.
    t.pulseWidth = 0.2f;
    Mix mix(kRate, 1.0f, false);
    mix.Add(t);
    EXPECT_LT(std::abs(Analyse(mix.ToPcm(0.5f)).dcOffset), 0.01);
}

TEST(SynthTest, GlideEndsAtItsFrequency) {
    Tone t = Held(Wave::Sine, 200.0f, 1.0f);
    t.endFrequency = 800.0f;
    // The mix runs 0.2 s past the hold to make room for the release set below; without it there
    // would be nothing to measure at the final frequency.
    Mix mix(kRate, 1.2f, false);
    t.envelope.release = 0.2f;
    mix.Add(t);
    const PcmBuffer pcm = mix.ToPcm(0.5f);
    // First 0.1 s near 200 Hz (rising slightly), the 0.1 s after the hold at 800 Hz.
    EXPECT_NEAR(ZeroCrossings(Channel(pcm, 0, 0, kRate / 10)), 43, 4);
    // 0.1 s at 800 Hz is 80 cycles, so 160 crossings. A steady 200 Hz would give 40 in the first
    // window; 43 allows for the rise that has already begun.
    EXPECT_NEAR(ZeroCrossings(Channel(pcm, 0, kRate, kRate + kRate / 10)), 160, 4);
}

TEST(SynthTest, PanMovesTheToneBetweenChannels) {
    struct Case {
        float pan;
        double leftShare;  // of the summed levels
    };
    for (const Case& c : {Case{-1.0f, 1.0}, Case{0.0f, 0.5}, Case{1.0f, 0.0}}) {
        Mix mix(kRate, 0.5f, false);
        Tone t = Held(Wave::Sine, 440.0f, 0.5f);
        t.pan = c.pan;
        mix.Add(t);
        const PcmBuffer pcm = mix.ToPcm(0.5f);
        const double left = Rms(Channel(pcm, 0));
        const double right = Rms(Channel(pcm, 1));
        // ToPcm scales both channels by the same factor, so the share of the left one does not
        // depend on the peak asked for.
        EXPECT_NEAR(left / (left + right), c.leftShare, 0.01) << c.pan;
    }
}

TEST(SynthTest, LoopingMixCarriesTailsRoundToTheStart) {
    for (bool loop : {false, true}) {
        Mix mix(kRate, 1.0f, loop);
        Tone t = Held(Wave::Sine, 440.0f, 0.3f);
        t.start = 0.9f;
        mix.Add(t);
        const PcmBuffer pcm = mix.ToPcm(0.5f);
        // The tone sounds from 0.9 s for 0.3 s: in a loop its last 0.2 s are at the start.
        const double head = Rms(Channel(pcm, 0, 0, kRate / 5));
        // From 0.25 s to 0.85 s lies after the wrapped tail, which ends at 0.2 s, and before the
        // tone starts at 0.9 s. It has to be exactly silent with and without the loop.
        const double body = Rms(Channel(pcm, 0, kRate / 4, kRate * 85 / 100));
        EXPECT_EQ(body, 0.0) << loop;
        if (loop) {
            EXPECT_GT(head, 1000.0);
        } else {
            EXPECT_EQ(head, 0.0);
        }
    }
}

TEST(SynthTest, LowPassDarkensNoise) {
    // Every render is scaled to the same peak, so the mean step compares brightness and not
    // loudness. A cutoff of 0 leaves the noise unfiltered and serves as the reference.
    auto render = [](float cutoff) {
        Mix mix(kRate, 0.5f, false);
        Tone t = Held(Wave::Noise, 1.0f, 0.5f);
        t.lowPassHz = cutoff;
        mix.Add(t);
        return Channel(mix.ToPcm(0.5f), 0);
    };
    const double open = MeanStep(render(0.0f));
    const double bright = MeanStep(render(4000.0f));
    const double dark = MeanStep(render(300.0f));
    EXPECT_LT(bright, open * 0.8);
    EXPECT_LT(dark, bright * 0.5);
}

TEST(SynthTest, NoiseIsFixedPerSeed) {
    auto render = [](std::uint32_t seed) {
        Mix mix(kRate, 0.1f, false);
        Tone t = Held(Wave::Noise, 1.0f, 0.1f);
        t.seed = seed;
        mix.Add(t);
        return mix.ToPcm(0.5f).samples;
    };
    EXPECT_EQ(render(7), render(7));
    EXPECT_NE(render(7), render(8));
}

// The filtered loop joins its end to its start as smoothly as any two neighbouring samples.
TEST(SynthTest, FilteredLoopHasNoSeam) {
    Mix mix(kRate, 1.0f, true);
    Tone t = Held(Wave::Saw, 4.0f, 1.0f);  // four ramps a second: big steps to smooth
    mix.Add(t);
    // Filters the whole mix, so it has to come after the tones are added. A filter carries a state
    // from sample to sample; in a loop the first sample must follow from the last, or the join
    // would jump.
    mix.LowPass(200.0f);
    const auto s = Channel(mix.ToPcm(0.5f), 0);
    // When the loop repeats, the first sample is played straight after the last, so their
    // difference is the step heard at the join.
    const double seam = std::abs(s.front() - s.back());
    double largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, static_cast<double>(std::abs(s[i] - s[i - 1])));
    }
    // One percent and one sample unit are allowed on top, to cover rounding to 16 bits.
    EXPECT_LE(seam, largestStep * 1.01 + 1);
}

TEST(SynthTest, OutputIsScaledToThePeakAndNeverClips) {
    struct Case {
        float peak;
        double expected;
    };
    // The peak asked for is reached from any level, but a request above full scale, such as 1.5,
    // is held to 0.99 so that no sample clips.
    for (const Case& c : {Case{0.3f, 0.3}, Case{0.8f, 0.8}, Case{1.5f, 0.99}}) {
        Mix mix(kRate, 0.5f, false);
        Tone a = Held(Wave::Square, 330.0f, 0.5f);
        a.gain = 3.0f;  // far above full scale before scaling
        mix.Add(a);
        mix.Add(Held(Wave::Saw, 440.0f, 0.5f));
        const PcmStats stats = Analyse(mix.ToPcm(c.peak));
        EXPECT_NEAR(stats.peak, c.expected, 0.001) << c.peak;
        EXPECT_EQ(stats.clipped, 0u) << c.peak;
    }
    // A mix without tones has a peak of 0, which no factor can scale up to 0.5: the buffer must
    // keep its length of 8820 frames and stay at zero.
    Mix silent(kRate, 0.2f, false);
    const PcmBuffer pcm = silent.ToPcm(0.5f);
    EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(kRate / 5));
    EXPECT_EQ(Analyse(pcm).peak, 0.0);
}

}  // namespace
}  // namespace engine::synth
