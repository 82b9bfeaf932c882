/*
 * Measures 16-bit sample buffers and turns them into WAV bytes and back. EncodeWav writes a
 * 44-byte header and then the samples, and WriteWav puts those bytes in a file. DecodeWav walks
 * the chunks and returns a buffer only if usable() accepts it. Both directions handle numbers byte
 * by byte, lowest byte first, so the format does not depend on the machine's byte order.
 */
#include "engine/audio/pcm.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace engine {

namespace {

// Lowest byte first: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// Does not check bounds, and neither does GetU16; the caller must know that the bytes are there.
std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
           (static_cast<std::uint32_t>(in[at + 2]) << 16) |
           (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

std::uint16_t GetU16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

bool TagAt(const std::vector<std::uint8_t>& in, std::size_t at, const char* tag) {
    return at + 4 <= in.size() && std::memcmp(in.data() + at, tag, 4) == 0;
}

}  // namespace

bool PcmBuffer::usable() const {
    return sampleRate >= 8000 && sampleRate <= 192000 && (channels == 1 || channels == 2) &&
           !samples.empty() && samples.size() % static_cast<std::size_t>(channels) == 0;
}

PcmStats Analyse(const PcmBuffer& pcm) {
    PcmStats stats;
    stats.seconds = pcm.seconds();
    // An empty buffer has no mean; leaving here avoids a division by n = 0.
    if (pcm.samples.empty()) {
        return stats;
    }
    double sumSquares = 0.0;
    double sum = 0.0;
    int peak = 0;
    for (std::int16_t s : pcm.samples) {
        // Negated as an int, because 32768 does not fit in 16 signed bits. A sample of -32768
        // gives a peak of 32768 / 32767, slightly above 1.
        const int magnitude = s < 0 ? -static_cast<int>(s) : s;
        peak = magnitude > peak ? magnitude : peak;
        if (s == std::numeric_limits<std::int16_t>::max() ||
            s == std::numeric_limits<std::int16_t>::min()) {
            ++stats.clipped;
        }
        const double v = s / 32767.0;
        sumSquares += v * v;
        sum += v;
    }
    const auto n = static_cast<double>(pcm.samples.size());
    stats.peak = peak / 32767.0;
    stats.rms = std::sqrt(sumSquares / n);
    stats.dcOffset = sum / n;
    return stats;
}

std::vector<std::uint8_t> EncodeWav(const PcmBuffer& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    const auto channels = static_cast<std::uint16_t>(pcm.channels);
    const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 + data - 8. One second of
    // 44100 Hz stereo has 176400 data bytes, so 176436 is written.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * channels * 2u);
    PutU16(out, static_cast<std::uint16_t>(channels * 2u));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (std::int16_t s : pcm.samples) {
        PutU16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

std::optional<PcmBuffer> DecodeWav(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 12 || !TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) {
        return std::nullopt;
    }
    PcmBuffer pcm;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = GetU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Written as a subtraction so that a huge size cannot overflow a sum; the loop condition
        // keeps `body` within the buffer.
        if (size > bytes.size() - body) {
            return std::nullopt;
        }
        if (TagAt(bytes, at, "fmt ")) {
            // The chunk is known to lie inside the buffer, so a size of at least 16 makes the read
            // at body + 14 valid.
            if (size < 16 || GetU16(bytes, body) != 1 || GetU16(bytes, body + 14) != 16) {
                return std::nullopt;
            }
            pcm.channels = GetU16(bytes, body + 2);
            pcm.sampleRate = static_cast<int>(GetU32(bytes, body + 4));
            haveFormat = true;
        } else if (TagAt(bytes, at, "data")) {
            // The samples cannot be interpreted without a format, so that chunk must come first;
            // an odd size would cut a sample in half.
            if (!haveFormat || size % 2 != 0) {
                return std::nullopt;
            }
            pcm.samples.resize(size / 2);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                pcm.samples[i] = static_cast<std::int16_t>(GetU16(bytes, body + 2 * i));
            }
            return pcm.usable() ? std::optional<PcmBuffer>(std::move(pcm)) : std::nullopt;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: size 5
        // advances by 6. Chunks with other tags are skipped this way.
        at = body + size + (size & 1u);
    }
    return std::nullopt;
}

bool WriteWav(const std::filesystem::path& file, const PcmBuffer& pcm, std::string& error) {
    const std::vector<std::uint8_t> bytes = EncodeWav(pcm);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot open " + file.string();
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
