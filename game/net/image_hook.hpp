#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/bitmap.hpp"
#include "engine/scene/component.hpp"
#include "game/core/event_args.hpp"
#include "game/core/event_dispatcher.hpp"

namespace wumble {

struct TextureResource;

// Puts a remote picture on the screen image of its object: the default picture until the
// loader has the one of `url`, then that one. While enabled it takes a picture that arrives
// ("ImageLoaded") for its URL; videos are ignored. Taking a picture on a fixed-size rectangle
// keeps one side and sets the other to the picture's ratio (FixedWidth, FixedHeight).
class ImageHook : public engine::Component {
  public:
    enum class Type { NoConstraint = 0, FixedWidth = 1, FixedHeight = 2 };

    std::optional<engine::Sprite> defaultSprite;
    Type type = Type::NoConstraint;

    [[nodiscard]] const std::string& url() const { return url_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Remembers `url`; shows the loader's picture when it holds one, else the default picture
    // (and the picture arrives later, when the loader announces it).
    void LoadImage(std::string_view url);
    void SetResource(const TextureResource& resource);
    // Shows the default picture.
    void ResetImage();

  private:
    void OnImageLoaded(void* sender, const ImageLoadedArgs* args);

    std::string url_;
    EventConnection onImageLoaded_;
};

}  // namespace wumble
