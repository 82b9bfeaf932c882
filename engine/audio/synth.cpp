/*
 * Renders tones into two float channels and converts them to interleaved 16-bit stereo. A Mix
 * fixes its length when built; each Add runs one tone sample by sample through its wave, an
 * optional low-pass and the envelope, and sums the result into both channels. LowPass works in
 * place on what has been added so far, so tones added later miss it. ToPcm only reads the channels
 * and sets the final level, so sums may pass 1.0 before that.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::synth {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The polynomial band-limited step correction for a discontinuity at phase 0 (phase in [0, 1),
// dt the phase step per sample): removes most of the aliasing of square and saw waves.
float PolyBlep(float phase, float dt) {
    // Just after the step the correction climbs from -1 to 0, just before it from 0 to 1. With dt
    // 0.1, phase 0.05 gives x = 0.5 and -0.25; phase 0.95 gives +0.25.
    if (phase < dt) {
        const float x = phase / dt;
        return x + x - x * x - 1.0f;
    }
    if (phase > 1.0f - dt) {
        const float x = (phase - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

// xorshift32: a fixed sequence per seed, so that rendered sounds never change between runs.
float NextNoise(std::uint32_t& state) {
    // Zero would map to zero for good, so the state must start non-zero; Add turns a seed of 0
    // into 1.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

// The share of the gap to the input that a one-pole filter closes per sample: 1000 Hz at 44100 Hz
// gives about 0.133. The upper clamp keeps the cutoff just below half the sample rate.
float OnePoleCoefficient(float cutoffHz, int sampleRate) {
    const float c = std::clamp(cutoffHz, 1.0f, 0.49f * static_cast<float>(sampleRate));
    return 1.0f - std::exp(-kTwoPi * c / static_cast<float>(sampleRate));
}

}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz. Fractions of a note work too.
float NoteHz(float midiNote) {
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

float EnvelopeLevel(const Envelope& e, float hold, float t) {
    if (t < 0.0f) {
        return 0.0f;
    }
    // With attack 0.01, decay 0.1 and sustain 0.7, time 0.06 is halfway down the decay: 1 - 0.3 *
    // 0.5 = 0.85. A zero attack or decay skips its stage, so neither division meets a zero.
    auto heldLevel = [&e](float at) {
        if (at < e.attack) {
            return e.attack > 0.0f ? at / e.attack : 1.0f;
        }
        const float intoDecay = at - e.attack;
        if (intoDecay < e.decay) {
            return 1.0f - (1.0f - e.sustain) * (intoDecay / e.decay);
        }
        return e.sustain;
    };
    if (t < hold) {
        return heldLevel(t);
    }
    if (e.release <= 0.0f) {
        return 0.0f;
    }
    // A tone let go at level 0.85 with release 0.2 is at 0.425 after 0.1 s, even if it never
    // reached sustain.
    const float intoRelease = t - hold;
    if (intoRelease >= e.release) {
        return 0.0f;
    }
    // Released from wherever the held part had got to.
    return heldLevel(hold) * (1.0f - intoRelease / e.release);
}

Mix::Mix(int sampleRate, float seconds, bool loop)
    : sampleRate_(std::max(sampleRate, 1)), loop_(loop) {
    // Adding 0.5 rounds to the nearest frame. Zero or negative seconds give an empty mix, which
    // Add and LowPass leave alone.
    const auto frames =
        static_cast<std::size_t>(std::max(0.0, static_cast<double>(seconds)) * sampleRate_ + 0.5);
    left_.assign(frames, 0.0f);
    right_.assign(frames, 0.0f);
}

void Mix::Add(const Tone& tone) {
    // An empty mix would make the loop's modulo divide by zero, and the glide needs a positive
    // frequency for its ratio and logarithm. Noise tones need one as well to pass this check.
    if (left_.empty() || tone.hold < 0.0f || tone.frequency <= 0.0f) {
        return;
    }
    const auto rate = static_cast<float>(sampleRate_);
    const float length = tone.hold + std::max(0.0f, tone.envelope.release);
    const auto count = static_cast<std::size_t>(length * rate);
    const auto first = static_cast<std::int64_t>(std::floor(tone.start * rate));
    const auto total = static_cast<std::int64_t>(left_.size());
    // Pan -1 … 1 becomes an angle of 0 … pi/2, so the squares of the two gains always sum to gain
    // squared. Centre gives each side about 0.707 of the gain.
    const float angle =
        (std::clamp(tone.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    const float gainLeft = tone.gain * std::cos(angle);
    const float gainRight = tone.gain * std::sin(angle);
    const float endHz = tone.endFrequency > 0.0f ? tone.endFrequency : tone.frequency;
    // The glide is held in octaves, so equal times cover equal intervals: 440 to 880 Hz is 1
    // octave and passes about 622 Hz halfway.
    const float glide = std::log2(endHz / tone.frequency);
    const float width = std::clamp(tone.pulseWidth, 0.05f, 0.95f);
    const float cutoffEnd = tone.lowPassEndHz > 0.0f ? tone.lowPassEndHz : tone.lowPassHz;

    const bool vibrato = tone.vibratoHz > 0.0f && tone.vibratoCents != 0.0f;
    const bool steadyPitch = glide == 0.0f && !vibrato;
    const float steadyDt = std::min(tone.frequency / rate, 0.5f);
    const float steadyCoefficient =
        tone.lowPassHz > 0.0f ? OnePoleCoefficient(tone.lowPassHz, sampleRate_) : 1.0f;

    float phase = 0.0f;
    float filtered = 0.0f;
    std::uint32_t noise = tone.seed == 0 ? 1u : tone.seed;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t at = first + static_cast<std::int64_t>(i);
        if (loop_) {
            // The remainder keeps the sign of a negative position: with 10 frames, -3 stays -3 and
            // becomes 7. A tone longer than the loop wraps repeatedly and adds onto itself.
            at %= total;
            if (at < 0) {
                at += total;
            }
        } else if (at < 0) {
            // Samples before the mix are skipped without advancing the phase or the noise, while
            // envelope and glide still count from the tone's own start.
            continue;
        } else if (at >= total) {
            break;
        }
        const float t = static_cast<float>(i) / rate;
        // Pitch and cutoff sweeps finish with the hold and keep their end values through the
        // release. A hold of 0 starts at the end values.
        const float progress = tone.hold > 0.0f ? std::min(t / tone.hold, 1.0f) : 1.0f;
        float dt = steadyDt;
        if (!steadyPitch) {
            float hz = tone.frequency * std::exp2(glide * progress);
            if (vibrato) {
                hz *=
                    std::exp2(tone.vibratoCents / 1200.0f * std::sin(kTwoPi * tone.vibratoHz * t));
            }
            // At most half a cycle per sample: one subtraction is then enough to wrap the phase,
            // and the two zones of PolyBlep cannot overlap.
            dt = std::min(hz / rate, 0.5f);
        }

        float sample = 0.0f;
        switch (tone.wave) {
            case Wave::Sine:
                sample = std::sin(kTwoPi * phase);
                break;
            case Wave::Triangle:
                sample = 4.0f * std::abs(phase - 0.5f) - 1.0f;
                break;
            // The pulse steps up at phase 0 and down at `width`, so one correction is added and
            // another, on a phase measured from the falling edge, is subtracted. At width 0.25 the
            // plain pulse averages -0.5, which the last step takes away.
            case Wave::Square: {
                sample = phase < width ? 1.0f : -1.0f;
                sample += PolyBlep(phase, dt);
                float falling = phase - width;
                if (falling < 0.0f) {
                    falling += 1.0f;
                }
                sample -= PolyBlep(falling, dt);
                // Centre the pulse so that narrow widths carry no offset.
                sample -= 2.0f * width - 1.0f;
                break;
            }
            case Wave::Saw:
                // The saw drops where its phase wraps, hence the minus sign.
                sample = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
                break;
            case Wave::Noise:
                sample = NextNoise(noise);
                break;
        }
        phase += dt;
        if (phase >= 1.0f) {
            phase -= 1.0f;
        }

        // The filter runs ahead of the envelope, so its memory does not depend on the tone's
        // level. A moving cutoff needs a new coefficient for each sample and sweeps by ratio: 4000
        // to 1000 Hz passes 2000 Hz halfway.
        if (tone.lowPassHz > 0.0f) {
            float a = steadyCoefficient;
            if (cutoffEnd != tone.lowPassHz) {
                a = OnePoleCoefficient(
                    tone.lowPassHz * std::pow(cutoffEnd / tone.lowPassHz, progress), sampleRate_);
            }
            filtered += a * (sample - filtered);
            sample = filtered;
        }
        const float level = EnvelopeLevel(tone.envelope, tone.hold, t);
        const auto index = static_cast<std::size_t>(at);
        left_[index] += sample * level * gainLeft;
        right_[index] += sample * level * gainRight;
    }
}

void Mix::LowPass(float cutoffHz) {
    if (left_.empty() || cutoffHz <= 0.0f) {
        return;
    }
    const float a = OnePoleCoefficient(cutoffHz, sampleRate_);
    for (std::vector<float>* channel : {&left_, &right_}) {
        // Each channel starts from its own cleared state, so nothing leaks from left to right.
        float state = 0.0f;
        if (loop_) {
            // One pass over the loop settles the filter into the state it has when the loop comes
            // round, so the start joins the end without a step.
            for (float v : *channel) {
                state += a * (v - state);
            }
        }
        for (float& v : *channel) {
            state += a * (v - state);
            v = state;
        }
    }
}

PcmBuffer Mix::ToPcm(float peak) const {
    PcmBuffer pcm;
    pcm.sampleRate = sampleRate_;
    pcm.channels = 2;
    pcm.samples.resize(left_.size() * 2);
    float highest = 0.0f;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        highest = std::max({highest, std::abs(left_[i]), std::abs(right_[i])});
    }
    const float target = std::clamp(peak, 0.0f, 0.99f);
    // One scale for both channels keeps the stereo balance, and quiet mixes are raised as well as
    // loud ones lowered. With a highest value of 2.0 and peak 0.5 the scale is 8191.75, so -2.0
    // becomes -16384. The 0.99 limit keeps every rounded value within 16 bits.
    const float scale = highest > 0.0f ? target / highest * 32767.0f : 0.0f;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        pcm.samples[2 * i] = static_cast<std::int16_t>(std::lround(left_[i] * scale));
        pcm.samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(right_[i] * scale));
    }
    return pcm;
}

}  // namespace engine::synth
