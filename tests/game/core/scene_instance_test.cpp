#include "game/core/scene_instance.hpp"

#include <gtest/gtest.h>

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"

namespace wumble {
namespace {

class Page : public SceneInstance<Page> {};

// The latest page made answers; the end of a page that no longer answers leaves the one that does,
// and the end of the one that answers leaves none.
TEST(SceneInstanceTest, TheLatestMadeIsPublishedUntilItIsDestroyed) {
    engine::Scene scene;
    Page& first = scene.CreateObject("First").AddComponent<Page>();
    EXPECT_EQ(Page::instance, &first);
    Page& second = scene.CreateObject("Second").AddComponent<Page>();
    EXPECT_EQ(Page::instance, &second);

    engine::Destroy(first.gameObject());
    scene.FlushDestroyed();
    EXPECT_EQ(Page::instance, &second);

    engine::Destroy(second.gameObject());
    scene.FlushDestroyed();
    EXPECT_EQ(Page::instance, nullptr);
}

}  // namespace
}  // namespace wumble
