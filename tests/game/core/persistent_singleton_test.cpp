/*
 * Checks which copy of a persistent singleton component holds the static instance pointer when
 * copies are added, reloaded and destroyed in different orders. Each copy writes its hooks to a
 * shared journal, so the tests see both who is the instance and which hooks ran, in what order.
 * The fixture empties the journal first and ends the scene last, so no test leaves an instance to
 * the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene.hpp"
#include "game/core/persistent_singleton.hpp"

namespace wumble {
namespace {

// Journals the hooks each copy receives, under its object's name.
class Keeper : public PersistentSingleton<Keeper> {
  public:
    static inline std::vector<std::string> journal;

  protected:
    void AwakeInstance() override { journal.push_back(gameObject().name() + " awake"); }
    void DestroyInstance() override { journal.push_back(gameObject().name() + " destroy"); }
};

class PersistentSingletonTest : public ::testing::Test {
  protected:
    PersistentSingletonTest() { Keeper::journal.clear(); }
    ~PersistentSingletonTest() override {
        // Done by hand because members are destroyed only after this body, too late for the check
        // below. The reference `scene` dangles from here on.
        scene_.reset();  // ends every copy, persistent ones included
        EXPECT_EQ(Keeper::instance, nullptr);
    }
    // Held by pointer so the destructor can end the scene early. It must be declared before the
    // reference that is bound to it.
    std::unique_ptr<engine::Scene> scene_ = std::make_unique<engine::Scene>();
    engine::Scene& scene = *scene_;
};

TEST_F(PersistentSingletonTest, SecondCopyDestroysItselfAndTheFirstSurvivesReloads) {
    Keeper& first = scene.CreateObject("First").AddComponent<Keeper>();
    Keeper& second = scene.CreateObject("Second").AddComponent<Keeper>();
    EXPECT_EQ(Keeper::instance, &first);
    EXPECT_TRUE(first.gameObject().persistent());
    // The second copy is marked as destroyed during AddComponent, but its object stays in the
    // scene until the flush, so the reference can still be read here.
    EXPECT_TRUE(second.IsDestroyed());
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Find("Second"), nullptr);
    scene.Reload();
    EXPECT_EQ(Keeper::instance, &first);
    EXPECT_EQ(scene.Find("First"), &first.gameObject());
    // The duplicate got neither the instance's Awake nor its OnDestroy.
    EXPECT_EQ(Keeper::journal, (std::vector<std::string>{"First awake"}));
}

// A copy on a child object still becomes the instance, but neither it nor its root is kept across
// a reload. Its destroy hook then runs and the pointer is cleared.
TEST_F(PersistentSingletonTest, CopyOnAChildIsNotMadePersistent) {
    engine::GameObject& root = scene.CreateObject("Root");
    Keeper& child = scene.CreateObject("Child", &root).AddComponent<Keeper>();
    EXPECT_EQ(Keeper::instance, &child);
    EXPECT_FALSE(child.gameObject().persistent());
    EXPECT_FALSE(root.persistent());
    scene.Reload();  // goes with its root
    EXPECT_EQ(Keeper::instance, nullptr);
    EXPECT_EQ(Keeper::journal, (std::vector<std::string>{"Child awake", "Child destroy"}));
}

TEST_F(PersistentSingletonTest, CopyMadeWhileTheInstanceIsBeingDestroyedTakesOver) {
    Keeper& first = scene.CreateObject("First").AddComponent<Keeper>();
    // Marked but not flushed: the first copy still exists when the second is added, yet it no
    // longer blocks it from taking over.
    engine::Destroy(first.gameObject());
    Keeper& second = scene.CreateObject("Second").AddComponent<Keeper>();
    EXPECT_EQ(Keeper::instance, &second);
    scene.FlushDestroyed();  // the old instance's end leaves the new one in place
    EXPECT_EQ(Keeper::instance, &second);
    EXPECT_FALSE(second.IsDestroyed());
    // The first copy's destroy hook runs at the flush, after the second has awakened, so that hook
    // must not be taken as a sign that no instance is left.
    EXPECT_EQ(Keeper::journal,
              (std::vector<std::string>{"First awake", "Second awake", "First destroy"}));
    engine::Destroy(second.gameObject());
    scene.FlushDestroyed();
    EXPECT_EQ(Keeper::instance, nullptr);
    // Once none is left, the next copy becomes the instance.
    Keeper& third = scene.CreateObject("Third").AddComponent<Keeper>();
    EXPECT_EQ(Keeper::instance, &third);
}

}  // namespace
}  // namespace wumble
