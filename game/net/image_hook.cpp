/*
 * Shows a remote picture on the object's image, with a default in its place until the picture is
 * there. LoadImage stores the URL and asks the loader; a picture already held is shown at once,
 * and otherwise the ImageLoaded event brings it while the component is enabled. Both ways end in
 * SetResource.
 */
#include "game/net/image_hook.hpp"

#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/image_loader.hpp"

namespace wumble {

void ImageHook::Start() {
    auto* image = gameObject().GetComponent<engine::Image>();
    // Only an image without a sprite gets the default, so a picture set before Start is kept.
    if (image != nullptr && !image->sprite() && defaultSprite) {
        image->sprite(*defaultSprite);
    }
}

void ImageHook::OnEnable() {
    onImageLoaded_ = EventManager::Instance().Connect(
        EventDefine::ImageLoaded, EventHandler::Bind<&ImageHook::OnImageLoaded>(*this));
}

void ImageHook::OnDisable() {
    onImageLoaded_.Disconnect();
}

void ImageHook::OnImageLoaded(void* /*sender*/, const ImageLoadedArgs* args) {
    // The event's URL is compared with the rewritten form, since url_ keeps the text the caller
    // gave.
    if (args != nullptr && args->resource != nullptr && !url_.empty() &&
        args->url == ImageLoader::RewriteUrl(url_)) {
        SetResource(*args->resource);
    }
}

void ImageHook::LoadImage(std::string_view url) {
    url_ = std::string(url);
    const LoaderResource* held = ImageLoader::Instance().GetImageOrLoad(url_);
    // The cast gives null both for nothing held and for a resource that is not a texture, and
    // either way the default is shown.
    if (const auto* picture = dynamic_cast<const TextureResource*>(held)) {
        SetResource(*picture);
        return;
    }
    ResetImage();
}

void ImageHook::SetResource(const TextureResource& resource) {
    auto* image = gameObject().GetComponent<engine::Image>();
    if (image == nullptr || resource.texture == nullptr || resource.texture->empty()) {
        return;
    }
    image->sprite(engine::Sprite::Whole(resource.texture, url_));
    // A 200 by 100 picture has ratio 2: FixedWidth turns a width of 300 into a height of 150, and
    // FixedHeight turns a height of 80 into a width of 160.
    const float ratio = static_cast<float>(resource.texture->width()) /
                        static_cast<float>(resource.texture->height());
    engine::RectTransform& rect = transform();
    const engine::Vec2 size = rect.size();
    if (type == Type::FixedWidth) {
        rect.size({size.x, size.x / ratio});
    } else if (type == Type::FixedHeight) {
        rect.size({ratio * size.y, size.y});
    }
}

// Only the sprite changes here; a size set for an earlier picture stays.
void ImageHook::ResetImage() {
    auto* image = gameObject().GetComponent<engine::Image>();
    if (image == nullptr) {
        return;
    }
    if (defaultSprite) {
        image->sprite(*defaultSprite);
    } else {
        image->ClearSprite();
    }
}

}  // namespace wumble
