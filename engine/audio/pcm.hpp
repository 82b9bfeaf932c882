#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Interleaved signed 16-bit samples.
struct PcmBuffer {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples;

    [[nodiscard]] std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    [[nodiscard]] double seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
    // A rate from 8000 to 192000 Hz, one or two channels, whole frames, at least one frame.
    [[nodiscard]] bool usable() const;
};

// Levels of a buffer, as fractions of full scale (1.0 = 32767).
struct PcmStats {
    double seconds = 0.0;
    double peak = 0.0;
    double rms = 0.0;
    // Samples at the limits of the 16-bit range (−32768 or 32767): a sign of clipping.
    std::size_t clipped = 0;
    // Mean of the samples: a buffer that is not centred on zero clicks when it starts and stops.
    double dcOffset = 0.0;
};

[[nodiscard]] PcmStats Analyse(const PcmBuffer& pcm);

// The buffer as a RIFF/WAVE file (PCM, 16 bits).
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(const PcmBuffer& pcm);
// Reads a 16-bit PCM RIFF/WAVE file; none when it is anything else or damaged.
[[nodiscard]] std::optional<PcmBuffer> DecodeWav(const std::vector<std::uint8_t>& bytes);
// Writes EncodeWav's bytes to `file`. False, with the reason in `error`, when it cannot.
bool WriteWav(const std::filesystem::path& file, const PcmBuffer& pcm, std::string& error);

}  // namespace engine
