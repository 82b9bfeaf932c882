// The synthesised pieces are quiet, unclipped, centred and of sensible lengths; the music loops
// without a seam and the effects start and end in silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/audio/pcm.hpp"
#include "game/ui/sound_pieces.hpp"

namespace wumble {
namespace {

struct PieceLimits {
    std::string_view name;
    double minSeconds, maxSeconds;
    double maxPeak;
    double minRms, maxRms;
};

// Largest magnitude over the first or last `frames` frames, as a fraction of full scale.
double EdgePeak(const engine::PcmBuffer& pcm, std::size_t frames, bool atEnd) {
    int peak = 0;
    const std::size_t total = pcm.frames();
    const std::size_t from = atEnd ? total - frames : 0;
    for (std::size_t f = from; f < from + frames; ++f) {
        for (int c = 0; c < pcm.channels; ++c) {
            peak = std::max(
                peak,
                std::abs(static_cast<int>(pcm.samples[f * static_cast<std::size_t>(pcm.channels) +
                                                      static_cast<std::size_t>(c)])));
        }
    }
    return peak / 32767.0;
}

TEST(SoundPiecesTest, LevelsAndLengths) {
    const PieceLimits limits[] = {
        {SoundPieces::kMusic, 30.0, 60.0, 0.35, 0.03, 0.15},
        {SoundPieces::kClickBox, 0.05, 0.3, 0.6, 0.05, 0.35},
        {SoundPieces::kClickPrize, 0.2, 1.0, 0.6, 0.03, 0.3},
        {SoundPieces::kClickCollectCoin, 0.15, 0.6, 0.6, 0.03, 0.35},
        {SoundPieces::kNewBox, 0.15, 0.6, 0.6, 0.03, 0.35},
        {SoundPieces::kRocket, 0.5, 1.5, 0.6, 0.05, 0.35},
        {SoundPieces::kCrazyTitle, 0.5, 1.5, 0.6, 0.03, 0.35},
    };
    ASSERT_EQ(std::size(limits), SoundPieces::kNames.size());
    for (const PieceLimits& l : limits) {
        const engine::PcmBuffer pcm = SoundPieces::Render(l.name);
        ASSERT_TRUE(pcm.usable()) << l.name;
        EXPECT_EQ(pcm.sampleRate, 44100) << l.name;
        EXPECT_EQ(pcm.channels, 2) << l.name;
        const engine::PcmStats stats = engine::Analyse(pcm);
        EXPECT_GE(stats.seconds, l.minSeconds) << l.name;
        EXPECT_LE(stats.seconds, l.maxSeconds) << l.name;
        EXPECT_EQ(stats.clipped, 0u) << l.name;
        EXPECT_LE(stats.peak, l.maxPeak) << l.name;
        EXPECT_GE(stats.rms, l.minRms) << l.name;
        EXPECT_LE(stats.rms, l.maxRms) << l.name;
        EXPECT_LT(std::abs(stats.dcOffset), 0.01) << l.name;

        const std::size_t ms = 44;  // one millisecond of frames
        if (l.name == SoundPieces::kMusic) {
            // A loop: the last frame leads into the first as neighbours do.
            for (int c = 0; c < 2; ++c) {
                const int first = pcm.samples[static_cast<std::size_t>(c)];
                const int last = pcm.samples[pcm.samples.size() - 2 + static_cast<std::size_t>(c)];
                EXPECT_LT(std::abs(first - last), 1200) << "seam on channel " << c;
            }
        } else {
            // Effects rise from silence and fade out, so they never click.
            EXPECT_LT(EdgePeak(pcm, 1, false), 0.02) << l.name << " start";
            EXPECT_LT(EdgePeak(pcm, ms, true), 0.01) << l.name << " end";
        }
    }
}

TEST(SoundPiecesTest, UnknownNamesRenderNothing) {
    EXPECT_TRUE(SoundPieces::Render("").samples.empty());
    EXPECT_TRUE(SoundPieces::Render("Music").samples.empty());
}

// The music is quiet throughout: no stretch of a second is much louder than the whole.
TEST(SoundPiecesTest, MusicStaysEven) {
    const engine::PcmBuffer pcm = SoundPieces::Render(SoundPieces::kMusic);
    const double whole = engine::Analyse(pcm).rms;
    const std::size_t second = 44100 * 2;
    for (std::size_t at = 0; at + second <= pcm.samples.size(); at += second) {
        engine::PcmBuffer part;
        part.samples.assign(pcm.samples.begin() + static_cast<std::ptrdiff_t>(at),
                            pcm.samples.begin() + static_cast<std::ptrdiff_t>(at + second));
        const double rms = engine::Analyse(part).rms;
        EXPECT_LT(rms, whole * 2.0) << "second " << at / second;
        EXPECT_GT(rms, whole * 0.3) << "second " << at / second;
    }
}

}  // namespace
}  // namespace wumble
