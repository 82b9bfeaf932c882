#include "engine/ui/ui_renderer.hpp"

#include "engine/ui/graphic.hpp"

namespace engine {

namespace {

// A clip is pushed where a mask narrows what its children may show.
bool Narrows(const UiState& self, const UiState& below) {
    return below.clipped && (!self.clipped || !(below.clip == self.clip));
}

struct DrawVisitor {
    DrawList& list;

    bool Enter(GameObject& object, const UiState& self) {
        if (self.alpha <= 0.0f) {
            return true;  // a group below may ignore its parents and show again
        }
        if (!object.HasComponentOfKind(Graphic::kKind)) {
            return true;
        }
        const GraphicDrawContext context{self.alpha};
        for (std::size_t i = 0; i < object.components().size(); ++i) {
            const Component& component = *object.components()[i];
            // Only Graphic's constructor declares its kind, and the walk enters only objects
            // active in the hierarchy, so being enabled is being active and enabled.
            if (component.kind() == Graphic::kKind && component.enabled()) {
                static_cast<const Graphic&>(component).Draw(list, context);
            }
        }
        return true;
    }
    void BeginChildren(GameObject&, const UiState& self, const UiState& below) {
        if (Narrows(self, below)) {
            list.PushClipRect(below.clip);
        }
    }
    void EndChildren(GameObject&, const UiState& self, const UiState& below) {
        if (Narrows(self, below)) {
            list.PopClipRect();
        }
    }
};

}  // namespace

void UiRenderer::Build(const Scene& scene, DrawList& list) {
    layers_.Collect(scene);
    for (const UiLayer& layer : layers_.layers()) {
        // A nested layer below a mask keeps that mask's clip.
        if (layer.inherited.clipped) {
            list.PushClipRect(layer.inherited.clip);
        }
        DrawVisitor visitor{list};
        WalkLayer(layer, visitor);
        if (layer.inherited.clipped) {
            list.PopClipRect();
        }
    }
}

void BuildDrawList(const Scene& scene, DrawList& list) {
    UiRenderer renderer;
    renderer.Build(scene, list);
}

}  // namespace engine
