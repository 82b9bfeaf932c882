#pragma once

#include <cstdint>
#include <string_view>

namespace wumble {

// The tutorial and the feature guides (TutorialNewManager, HollowHandUI): not due, not running, no
// step.
class Tutorial {
  public:
    static constexpr std::string_view kName = "Tutorial";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Tutorial() = default;
    // Decides on the first start whether the merge tutorial is due.
    virtual void TutorialInit() = 0;
    virtual bool ShouldTutorial() = 0;
    virtual bool isInTutorial() = 0;
    // The running step; -1: none.
    virtual std::int32_t index() = 0;
    virtual void Next() = 0;
    // The pointing-hand guide on the scene object of that name.
    virtual void ShowHollowHand(std::string_view objectName) = 0;

  protected:
    Tutorial() = default;
    Tutorial(const Tutorial&) = default;
    Tutorial& operator=(const Tutorial&) = default;
};

class Tutorial::Null : public Tutorial {
  public:
    void TutorialInit() override {}
    bool ShouldTutorial() override { return false; }
    bool isInTutorial() override { return false; }
    std::int32_t index() override { return -1; }
    void Next() override {}
    void ShowHollowHand(std::string_view /*objectName*/) override {}
};

}  // namespace wumble
