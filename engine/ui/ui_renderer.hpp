#pragma once

#include "engine/render/draw_list.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/ui_tree.hpp"

namespace engine {

// Turns the scene's UI into draw commands: layers by sorting order then hierarchy order, within a
// layer parents before children and siblings in order; only active objects and enabled graphics;
// each graphic's alpha multiplied by the CanvasGroups above it; each RectMask's rectangle pushed
// as a clip around its children. Keeps its buffers between frames, so a steady scene builds its
// list without allocating in the walk itself.
class UiRenderer {
  public:
    // Appends to `list` (the caller clears it per frame).
    void Build(const Scene& scene, DrawList& list);

  private:
    UiLayers layers_;
};

// One-off form of UiRenderer::Build (allocates its layer buffer).
void BuildDrawList(const Scene& scene, DrawList& list);

}  // namespace engine
