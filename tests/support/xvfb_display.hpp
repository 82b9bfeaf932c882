#pragma once

#include <memory>
#include <optional>
#include <string>

namespace wumble::test {

// A virtual X display (Xvfb, with Mesa's software OpenGL) of the test's own, on a display number
// Xvfb picks as free. While it lives, DISPLAY names it (the value before is restored at the end);
// the server is stopped when the object ends.
class XvfbDisplay {
  public:
    // Starts the server; nullptr with the reason in `why` when Xvfb is not installed or does not
    // come up.
    static std::unique_ptr<XvfbDisplay> Start(std::string* why = nullptr);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N".
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    XvfbDisplay() = default;

    int pid_ = -1;
    std::string name_;
    std::optional<std::string> previousDisplay_;
};

}  // namespace wumble::test
