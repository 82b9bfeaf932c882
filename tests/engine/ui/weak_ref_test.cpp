#include "engine/ui/weak_ref.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

// A component with each kind of reference field, and references that are no fields of it.
class Holder : public Component {
  public:
    Holder() {
        const WeakRef<Text> local;  // made while the component is made, but not inside it
        static_cast<void>(local);
    }
    WeakRef<Text> label;
    int count = 0;
    WeakObject panel;
    WeakRef<Image> icon{kOptionalReference};
    std::vector<WeakRef<Text>> rows = std::vector<WeakRef<Text>>(2);  // kept on the heap
};

// Adds another component while it is made: each claims its own fields.
class Outer : public Component {
  public:
    explicit Outer(GameObject& other) : inner(&other.AddComponent<Holder>()) {}
    WeakRef<Holder> inner;
};

// What a component's reference fields say, in order: "set" or "unset", "?" when optional.
std::vector<std::string> Fields(const Component& component) {
    std::vector<std::string> out;
    component.ForEachReference([&out](const ReferenceField& field) {
        out.push_back(std::string(field.isSet() ? "set" : "unset") + (field.optional() ? "?" : ""));
    });
    return out;
}

TEST(ReferenceFields, AComponentListsItsOwnFieldsInDeclarationOrderAndSeesThemCleared) {
    Scene scene;
    GameObject& object = scene.CreateObject("Holder");
    auto& holder = object.AddComponent<Holder>();
    EXPECT_EQ(Fields(holder), (std::vector<std::string>{"unset", "unset", "unset?"}));

    GameObject& panel = object.CreateChild("Panel");
    auto& text = panel.AddComponent<Text>();
    holder.label = &text;
    holder.panel.Reset(&panel);
    const WeakRef<Image> copy = holder.icon;  // a copy outside a component registers nowhere
    holder.icon = copy;
    EXPECT_EQ(Fields(holder), (std::vector<std::string>{"set", "set", "unset?"}));

    Destroy(panel);
    EXPECT_EQ(Fields(holder), (std::vector<std::string>{"unset", "unset", "unset?"}));
    EXPECT_TRUE(Fields(text).empty());
}

TEST(ReferenceFields, AComponentAddedWhileAnotherIsMadeKeepsItsOwnFields) {
    Scene scene;
    GameObject& other = scene.CreateObject("Other");
    auto& outer = scene.CreateObject("Outer").AddComponent<Outer>(other);
    EXPECT_EQ(Fields(outer), (std::vector<std::string>{"set"}));
    EXPECT_EQ(Fields(*other.GetComponent<Holder>()),
              (std::vector<std::string>{"unset", "unset", "unset?"}));
}

// An object is referred to through its own lifetime: one without components gains none (the
// frame loop visits nothing more), and the reference empties when an ancestor is destroyed.
TEST(ReferenceFields, AnObjectReferenceAddsNothingToTheObjectAndEndsWithItsAncestor) {
    Scene scene;
    GameObject& parent = scene.CreateObject("Parent");
    GameObject& bare = parent.CreateChild("Bare");
    const WeakObject ref(&bare);
    EXPECT_EQ(ref.get(), &bare);
    EXPECT_TRUE(bare.components().empty());

    Destroy(parent);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(ref.isSet());
    const WeakObject late(&bare);  // referred to after the Destroy call
    EXPECT_EQ(late.get(), nullptr);
}

}  // namespace
}  // namespace engine
