#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/pcm.hpp"

// A small synthesiser for the game's own sounds: tones of simple waves shaped by an envelope,
// optional pitch glide, vibrato and a low-pass filter, mixed into a stereo buffer and turned
// into 16-bit PCM. Everything is deterministic: the same tones always give the same samples.
namespace engine::synth {

enum class Wave {
    Sine,
    Triangle,
    Square,  // band-limited, with a pulse width
    Saw,     // band-limited
    Noise,   // white noise from a fixed-seed generator (see Tone::seed)
};

// Attack, decay and release in seconds; sustain as a fraction of the peak.
struct Envelope {
    float attack = 0.01f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.2f;
};

struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;  // Hz at the start
    // Hz reached at the end of the held part, gliding exponentially; 0 keeps the frequency.
    float endFrequency = 0.0f;
    float start = 0.0f;  // seconds into the mix
    // Seconds from the start until the release begins; the tone sounds for hold + release.
    float hold = 0.2f;
    float gain = 0.5f;  // peak amplitude before the mix is scaled
    float pan = 0.0f;   // −1 left … +1 right (equal-power)
    Envelope envelope;
    // One-pole low-pass cutoff in Hz at the start and at the end of the tone (0: no filter;
    // an end of 0 keeps the start cutoff).
    float lowPassHz = 0.0f;
    float lowPassEndHz = 0.0f;
    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;
    float pulseWidth = 0.5f;  // square only, 0.05 … 0.95
    // The noise sequence; tones with equal seeds make equal noise.
    std::uint32_t seed = 1;
};

// MIDI note number to frequency (69 = A4 = 440 Hz).
[[nodiscard]] float NoteHz(float midiNote);

// A stereo mix of a fixed length. In a looping mix, sound that runs past the end continues at
// the start, so the buffer loops without a seam.
class Mix {
  public:
    Mix(int sampleRate, float seconds, bool loop);

    void Add(const Tone& tone);
    // Low-pass filters the whole mix (one pole per channel); a looping mix is filtered as a loop.
    void LowPass(float cutoffHz);
    // Scales the mix so that its highest magnitude is `peak` (a fraction of full scale, at most
    // 0.99), then converts it to 16-bit samples. A silent mix stays silent.
    [[nodiscard]] PcmBuffer ToPcm(float peak) const;

    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] std::size_t frames() const { return left_.size(); }
    [[nodiscard]] bool loop() const { return loop_; }

  private:
    int sampleRate_;
    bool loop_;
    std::vector<float> left_;
    std::vector<float> right_;
};

// The envelope's level at `t` seconds of a tone held for `hold` seconds.
[[nodiscard]] float EnvelopeLevel(const Envelope& envelope, float hold, float t);

}  // namespace engine::synth
