/*
 * Follows a singleton component through creation on first access, a scene reload, destruction from
 * outside and destruction through its own class.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.hpp"
#include "game/core/mono_singleton.hpp"

namespace wumble {
namespace {

class Banner : public MonoSingleton<Banner> {
  public:
    void Awake() override { ++awakened; }
    static inline int awakened = 0;
};

TEST(MonoSingletonTest, LivesOnItsOwnPersistentObjectAndComesBackAfterDestruction) {
    engine::Scene scene;
    // The counter is static and outlives any scene, so it starts from zero here.
    Banner::awakened = 0;
    // No banner exists yet: this call makes the object, names it after the class and runs Awake
    // once.
    Banner& first = Banner::Instance();
    EXPECT_EQ(&Banner::Instance(), &first);
    EXPECT_EQ(first.gameObject().name(), "Banner");
    EXPECT_TRUE(first.gameObject().persistent());
    EXPECT_EQ(scene.Find("Banner"), &first.gameObject());
    EXPECT_EQ(Banner::awakened, 1);

    scene.Reload();  // persistent: survives
    EXPECT_TRUE(Banner::HasInstance());
    EXPECT_EQ(&Banner::Instance(), &first);

    // Destroy only marks the object, and the flush ends it. From then on the reference `first`
    // must not be used.
    engine::Destroy(first.gameObject());
    scene.FlushDestroyed();
    EXPECT_FALSE(Banner::HasInstance());
    Banner& second = Banner::Instance();  // made again
    EXPECT_TRUE(Banner::HasInstance());
    EXPECT_EQ(Banner::awakened, 2);
    EXPECT_EQ(scene.Find("Banner"), &second.gameObject());

    // HasInstance turns false at once, while the object itself stays in the scene until the flush.
    Banner::DestoryInstance();
    EXPECT_FALSE(Banner::HasInstance());
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Find("Banner"), nullptr);
    Banner::DestoryInstance();  // nothing left: harmless
}

}  // namespace
}  // namespace wumble
