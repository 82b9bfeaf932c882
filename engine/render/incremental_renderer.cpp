/*
 * Render records each command with the clip in force and a hash, pairs these entries in order with
 * the previous call's, and turns the bounds of whatever stays unpaired into dirty rectangles to
 * repaint in frame_. Pairing comes first because samePrefix_, its by-product, decides whether the
 * layer still holds; the layer is settled next, since the repaint starts from its pixels. Bounds
 * are computed on demand and pass from an old entry to its new partner. An invalid frame skips all
 * this and is drawn whole. Both paths end by storing commands and entries for the next comparison.
 */
#include "engine/render/incremental_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

std::int64_t Area(const PixelRect& r) {
    // The width is widened before multiplying, so the product is formed in 64 bits.
    return IsEmpty(r) ? 0 : static_cast<std::int64_t>(r.width) * r.height;
}

bool Near(const PixelRect& a, const PixelRect& b, int gap) {
    // Growing one side is enough: with a gap of 16, a rectangle over x 0 to 10 reaches 26, so one
    // that starts at 25 counts as near.
    const PixelRect grown{a.x - gap, a.y - gap, a.width + 2 * gap, a.height + 2 * gap};
    return !IsEmpty(Intersect(grown, b));
}

std::uint64_t ClipHash(const PixelRect& clip) {
    // Going through uint32_t stops a negative coordinate from sign-extending over the half that
    // holds the other value.
    const auto x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.x)) |
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.y)) << 32;
    const auto y = static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.width)) |
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.height)) << 32;
    // The halves get different multipliers; with a shared one, a clip whose halves are equal would
    // hash to zero.
    return (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full);
}

// How far ahead the matcher looks for a command that moved up or down the list (a pop-up that
// appeared or went shifts everything after it).
constexpr std::size_t kLookAhead = 48;

}  // namespace

void IncrementalRenderer::SetFonts(FontSet* fonts) {
    if (renderer_.fonts() != fonts) {
        renderer_.SetFonts(fonts);
        // Texts compare equal whatever the font set, so the matcher would not notice the change by
        // itself.
        valid_ = false;
    }
}

// Entries run parallel to the commands, and entry.clip must be set before this call. The answer
// refers into entries_ and lasts until that is resized.
const PixelRect& IncrementalRenderer::BoundsOf(std::span<const DrawCommand> commands,
                                               std::size_t index) {
    Entry& entry = entries_[index];
    if (!entry.boundsKnown) {
        entry.bounds = renderer_.Bounds(commands[index], scale_, entry.clip);
        entry.boundsKnown = true;
    }
    return entry.bounds;
}

bool IncrementalRenderer::Same(std::span<const DrawCommand> commands, std::size_t cur,
                               std::size_t prev) const {
    const Entry& a = entries_[cur];
    const Entry& b = previousEntries_[prev];
    // Hash and clip reject cheaply; the full comparison then keeps a hash collision from pairing
    // two different commands.
    return a.hash == b.hash && a.clip == b.clip && SameDraw(commands[cur], previous_[prev]);
}

// Pairs the two lists greedily and in order. Previous A B C against current A X B C pairs A, finds
// B one place ahead, skips X, then pairs B and C, with samePrefix_ at 1. Because pairs keep their
// order, commands that swapped places cannot both be paired, so the change of stacking gets
// redrawn. Entries left over at either end stay unmatched.
void IncrementalRenderer::Match(std::span<const DrawCommand> commands) {
    const std::size_t n = commands.size();
    const std::size_t m = previousEntries_.size();
    for (Entry& e : previousEntries_) {
        e.matched = false;
    }
    std::size_t i = 0;  // previous
    std::size_t j = 0;  // current
    bool prefix = true;
    samePrefix_ = 0;
    const auto pair = [&](std::size_t p, std::size_t c) {
        Entry& cur = entries_[c];
        Entry& prev = previousEntries_[p];
        cur.matched = true;
        prev.matched = true;
        // Bounds carry over because the content and clip are equal and a change of scale does not
        // reach this code.
        if (prev.boundsKnown) {
            cur.bounds = prev.bounds;
            cur.boundsKnown = true;
        }
        if (prefix && p == c) {
            samePrefix_ = c + 1;
        } else {
            prefix = false;
        }
    };
    while (i < m && j < n) {
        if (Same(commands, j, i)) {
            pair(i, j);
            ++i;
            ++j;
            continue;
        }
        prefix = false;
        // The nearest place where either list picks up the other's command again.
        std::size_t inserted = 0;  // current commands before previous[i] shows up
        for (std::size_t k = j + 1; k < std::min(n, j + 1 + kLookAhead); ++k) {
            if (Same(commands, k, i)) {
                inserted = k - j;
                break;
            }
        }
        std::size_t removed = 0;  // previous commands before current[j] shows up
        for (std::size_t k = i + 1; k < std::min(m, i + 1 + kLookAhead); ++k) {
            if (Same(commands, j, k)) {
                removed = k - i;
                break;
            }
        }
        // The shorter skip wins and a tie goes to the insertion. With neither found, both commands
        // stay unmatched, so the old and the new area are each redrawn.
        if (inserted > 0 && (removed == 0 || inserted <= removed)) {
            j += inserted;
        } else if (removed > 0) {
            i += removed;
        } else {
            ++i;
            ++j;
        }
    }
}

void IncrementalRenderer::AddDirty(PixelRect rect) {
    // Redraw writes rows without checking bounds, so rectangles are cut to the frame here.
    rect = Intersect(rect, {0, 0, frame_.width(), frame_.height()});
    if (IsEmpty(rect)) {
        return;
    }
    for (std::size_t k = 0; k < dirty_.size();) {
        if (Near(dirty_[k], rect, kMergeGap)) {
            rect = Union(rect, dirty_[k]);
            dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(k));
            // The grown rectangle may now be near one already passed, so the scan restarts. With 0
            // to 10 and 50 to 60 held, adding 20 to 40 gives 0 to 40, then 0 to 60. Each restart
            // removes an element, so it ends.
            k = 0;
        } else {
            ++k;
        }
    }
    dirty_.push_back(rect);
}

void IncrementalRenderer::MergeDirty() {
    while (dirty_.size() > kMaxDirtyRects) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        std::int64_t bestCost = std::numeric_limits<std::int64_t>::max();
        for (std::size_t a = 0; a < dirty_.size(); ++a) {
            for (std::size_t b = a + 1; b < dirty_.size(); ++b) {
                // The cost is the extra pixels a merge would repaint: two 10 by 10 squares at x 0
                // and 30 unite to 400 pixels, a cost of 200.
                const std::int64_t cost =
                    Area(Union(dirty_[a], dirty_[b])) - Area(dirty_[a]) - Area(dirty_[b]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        const PixelRect merged = Union(dirty_[bestA], dirty_[bestB]);
        // bestB is the larger index, so erasing it first leaves bestA valid.
        dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(bestB));
        dirty_.erase(dirty_.begin() + static_cast<std::ptrdiff_t>(bestA));
        AddDirty(merged);
    }
}

// Commands blend over what is there, so the background is restored first, or translucent ones
// would pile up. layerCount_ is then both the start of the drawing and, at zero, the sign that the
// whole list is needed.
void IncrementalRenderer::Redraw(const DrawList& list, const PixelRect& rect) {
    if (layerCount_ > 0) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::memcpy(frame_.row(y) + rect.x, layer_.row(y) + rect.x,
                        static_cast<std::size_t>(rect.width) * sizeof(Pixel));
        }
    } else {
        const Pixel clear = Bitmap::Premultiply(clear_);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            std::fill_n(frame_.row(y) + rect.x, rect.width, clear);
        }
    }
    renderer_.RenderRegion(list, frame_, scale_, rect, layerCount_);
    redrawnPixels_ += Area(rect);
}

bool IncrementalRenderer::GrowLayer(const DrawList& list, std::size_t count) {
    // Taken before frame_ is moved from, when its size can still be read.
    const PixelRect whole{0, 0, frame_.width(), frame_.height()};
    bool remade = false;
    if (layerCount_ > 0) {
        // The layer holds the commands before layerCount_ already: the new ones go over them.
        renderer_.RenderRegion(list, layer_, scale_, whole, layerCount_, count);
    } else {
        // The frame's buffer becomes the layer and the frame is made again over it, so that the
        // frame, the layer and the pictures only the layer shows are never held at once.
        layer_ = std::move(frame_);
        layer_.Fill(clear_);
        renderer_.RenderRegion(list, layer_, scale_, whole, 0, count);
        remade = true;
    }
    // Set before the next two steps, which both read it: one to split the pictures, the other to
    // know where drawing over the layer starts.
    layerCount_ = count;
    PutAwayLayerPictures(list);
    if (remade) {
        frame_ = layer_;
        renderer_.RenderRegion(list, frame_, scale_, whole, layerCount_);
    }
    return remade;
}

void IncrementalRenderer::DropLayer() {
    // A zero count sends Redraw back to the clear colour and the full list; assigning an empty
    // bitmap releases the old pixels.
    layerCount_ = 0;
    layer_ = Bitmap();
}

// Collects the layer's pictures, then strikes out those also drawn above it. With a layer of 10
// commands, a picture used by commands 2 and 40 stays in memory, since redraws still need it.
void IncrementalRenderer::PutAwayLayerPictures(const DrawList& list) {
    const auto commands = list.commands();
    const auto pictureOf = [](const DrawCommand& command) -> const Bitmap* {
        const auto* image = std::get_if<DrawImage>(&command);
        return image != nullptr && image->sprite && image->sprite->bitmap
                   ? image->sprite->bitmap.get()
                   : nullptr;
    };
    layerPictures_.clear();
    for (std::size_t i = 0; i < layerCount_ && i < commands.size(); ++i) {
        if (const Bitmap* picture = pictureOf(commands[i]);
            picture != nullptr && picture->canPutAway()) {
            layerPictures_.push_back(picture);
        }
    }
    for (std::size_t i = layerCount_; i < commands.size() && !layerPictures_.empty(); ++i) {
        if (const Bitmap* picture = pictureOf(commands[i])) {
            std::erase(layerPictures_, picture);
        }
    }
    for (const Bitmap* picture : layerPictures_) {
        picture->PutAway();
    }
}

void IncrementalRenderer::RedrawAll(const DrawList& list) {
    DropLayer();
    frame_.Fill(clear_);
    renderer_.RenderRegion(list, frame_, scale_, {0, 0, frame_.width(), frame_.height()});
    redrawnPixels_ = Area({0, 0, frame_.width(), frame_.height()});
    dirty_.push_back({0, 0, frame_.width(), frame_.height()});
    // The settling count starts over, so a new layer needs a full run of steady frames after this
    // one.
    settleFrames_ = 0;
    samePrefix_ = 0;
    valid_ = true;
}

std::span<const PixelRect> IncrementalRenderer::Render(const DrawList& list, Vec2 designSize,
                                                       float scale, Color clear) {
    // At least one pixel: a design width of 1 at scale 0.25 would round to 0.
    const int width = std::max(1, static_cast<int>(std::lround(designSize.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(designSize.y * scale)));
    dirty_.clear();
    redrawnPixels_ = 0;
    // The scale is compared too, since two scales can round to one size: 100 units give 50 pixels
    // at both 0.5 and 0.501.
    if (frame_.width() != width || frame_.height() != height || scale != scale_ ||
        !(clear == clear_)) {
        DropLayer();
        frame_ = Bitmap();  // freed before the new one is made
        frame_ = Bitmap(width, height);
        scale_ = scale;
        clear_ = clear;
        valid_ = false;
    }

    // Each command with the clip it draws under.
    const auto commands = list.commands();
    entries_.resize(commands.size());
    clipStack_.clear();
    clipStack_.push_back({0, 0, width, height});
    for (std::size_t i = 0; i < commands.size(); ++i) {
        Entry& entry = entries_[i];
        // Recorded before the command acts on the stack, so a PushClip carries the outer clip and
        // its followers the narrowed one.
        entry.clip = clipStack_.back();
        entry.hash = DrawHash(commands[i]) ^ ClipHash(entry.clip);
        entry.matched = false;
        entry.boundsKnown = false;
        if (const auto* push = std::get_if<PushClip>(&commands[i])) {
            clipStack_.push_back(SoftwareRenderer::PushedClip(clipStack_.back(), *push, scale));
        } else if (std::holds_alternative<PopClip>(commands[i]) && clipStack_.size() > 1) {
            clipStack_.pop_back();
        }
    }

    if (!valid_) {
        RedrawAll(list);
    } else {
        Match(commands);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (!entries_[i].matched) {
                AddDirty(BoundsOf(commands, i));
            }
        }
        for (std::size_t k = 0; k < previousEntries_.size(); ++k) {
            Entry& prev = previousEntries_[k];
            // A command that moved or went also dirties the place it left. Its bounds come from
            // previous_, which still holds the last frame's commands here.
            if (!prev.matched) {
                if (!prev.boundsKnown) {
                    prev.bounds = renderer_.Bounds(previous_[k], scale_, prev.clip);
                    prev.boundsKnown = true;
                }
                AddDirty(prev.bounds);
            }
        }
        MergeDirty();

        // The static layer: dropped when a command in it changed; grown to the prefix that held
        // still over the last kLayerSettleFrames frames.
        if (layerCount_ > samePrefix_) {
            DropLayer();
            settleFrames_ = 0;
        }
        if (settleFrames_ == 0) {
            settledPrefix_ = samePrefix_;
        }
        // The shortest prefix of the window counts: if one frame gives 38 and the others 40, the
        // layer grows to 38 commands.
        settledPrefix_ = std::min(settledPrefix_, samePrefix_);
        bool remade = false;
        if (++settleFrames_ >= kLayerSettleFrames) {
            if (settledPrefix_ > layerCount_) {
                remade = GrowLayer(list, settledPrefix_);
            } else if (layerCount_ > 0) {
                PutAwayLayerPictures(list);  // a picture drawn above the layer may have left
            }
            settleFrames_ = 0;
        }
        // A frame made again over a new layer already shows the whole list; the changed
        // rectangles are still answered, since the window has not shown them yet.
        for (const PixelRect& rect : dirty_) {
            if (!remade) {
                Redraw(list, rect);
            }
            // Redraw counts its own pixels, so they are added here just when it was skipped.
            redrawnPixels_ += remade ? Area(rect) : 0;
        }
    }

    // This frame becomes the one the next is compared with; slots keep their buffers.
    if (previous_.size() < commands.size()) {
        previous_.resize(commands.size());
    }
    for (std::size_t i = 0; i < commands.size(); ++i) {
        previous_[i] = commands[i];
    }
    previousEntries_.assign(entries_.begin(), entries_.end());
    return dirty_;
}

}  // namespace engine
