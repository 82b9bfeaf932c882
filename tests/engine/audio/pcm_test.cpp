// WAVE images and buffer levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/pcm.hpp"
#include "tests/support/temp_dir.hpp"

namespace engine {
namespace {

// Fills the buffer with samples that climb by 37 and wrap within the 16-bit range: -32768, -32731
// and so on, until sample 1772 wraps to -32740. Neighbours differ, so swapped channels or shifted
// bytes would show up in a comparison.
PcmBuffer Ramp(int channels, int rate, std::size_t frames) {
    PcmBuffer pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        // The remainder is turned into an int before the subtraction; in the unsigned type of the
        // index, the result would wrap instead of going negative.
        pcm.samples.push_back(static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768));
    }
    return pcm;
}

TEST(PcmTest, WaveImagesReadBackExactly) {
    for (const PcmBuffer& pcm : {Ramp(1, 8000, 3), Ramp(2, 44100, 1000), Ramp(2, 22050, 1)}) {
        const auto bytes = EncodeWav(pcm);
        // The header takes 44 bytes and each sample two, so three mono frames make 50 bytes and
        // 1000 stereo frames 4044.
        ASSERT_EQ(bytes.size(), 44 + pcm.samples.size() * 2);
        const auto back = DecodeWav(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->channels, pcm.channels);
        EXPECT_EQ(back->sampleRate, pcm.sampleRate);
        EXPECT_EQ(back->samples, pcm.samples);
    }
}

TEST(PcmTest, DamagedWaveImagesAreRefused) {
    // Ten stereo frames are 40 bytes of samples, which makes an image of 84 bytes. The cuts below
    // leave 30 bytes, ending inside the header, and 81 bytes, ending inside the samples.
    const auto good = EncodeWav(Ramp(2, 44100, 10));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"cut in the header", {good.begin(), good.begin() + 30}});
    cases.push_back({"cut in the data", {good.begin(), good.end() - 3}});
    auto notRiff = good;
    notRiff[0] = 'X';
    cases.push_back({"not RIFF", notRiff});
    auto eightBit = good;
    eightBit[34] = 8;  // bits per sample
    cases.push_back({"8-bit", eightBit});
    auto threeChannels = good;
    // Byte 22 is the low byte of the channel count.
    threeChannels[22] = 3;
    cases.push_back({"three channels", threeChannels});
    auto hugeChunk = good;
    // Bytes 40 to 43 are the data size, low byte first, so this claims 0x7FFFFFFF bytes where only
    // 40 follow.
    hugeChunk[40] = 0xFF;
    hugeChunk[41] = 0xFF;
    hugeChunk[42] = 0xFF;
    hugeChunk[43] = 0x7F;
    cases.push_back({"data size past the end", hugeChunk});
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeWav(c.bytes).has_value()) << c.name;
    }
}

TEST(PcmTest, LevelsOfKnownBuffers) {
    PcmBuffer square;
    square.channels = 1;
    square.sampleRate = 8000;
    // Samples of 16384 are half of 32768, so peak and RMS are both 0.5. The 4000 positive and 4000
    // negative ones cancel, which leaves no offset, and 8000 samples at 8000 Hz last one second.
    for (int i = 0; i < 8000; ++i) {
        square.samples.push_back(i % 2 == 0 ? 16384 : -16384);
    }
    PcmStats stats = Analyse(square);
    EXPECT_DOUBLE_EQ(stats.seconds, 1.0);
    EXPECT_NEAR(stats.peak, 0.5, 1e-4);
    EXPECT_NEAR(stats.rms, 0.5, 1e-4);
    EXPECT_NEAR(stats.dcOffset, 0.0, 1e-9);
    EXPECT_EQ(stats.clipped, 0u);

    // Both ends of the 16-bit range count as clipped, the positive and the negative one.
    square.samples[10] = 32767;
    square.samples[11] = -32768;
    stats = Analyse(square);
    EXPECT_EQ(stats.clipped, 2u);
    EXPECT_GT(stats.peak, 0.99);
}

TEST(PcmTest, WrittenFileIsTheWaveImage) {
    const wumble::test::TempDir folder("wumble-pcm");
    ASSERT_TRUE(folder.Ok());
    const std::filesystem::path& dir = folder.path();
    const PcmBuffer pcm = Ramp(2, 44100, 50);
    std::string error;
    ASSERT_TRUE(WriteWav(dir / "ramp.wav", pcm, error)) << error;
    std::ifstream in(dir / "ramp.wav", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, EncodeWav(pcm));
    // The parent folder does not exist and WriteWav does not create it: it returns false and puts
    // the path into the error text.
    EXPECT_FALSE(WriteWav(dir / "missing" / "x.wav", pcm, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace engine
