#pragma once

#include <memory>
#include <utility>

#include "platform/android/android_side.hpp"
#include "platform/android/fake_android_side.hpp"

namespace wumble::test {

// A fresh FakeAndroidSide installed as the process's Android side for this object's lifetime;
// the side installed before is put back when it ends. For programs that link
// wumble_platform_android.
class FakeAndroid {
  public:
    FakeAndroid() {
        auto fake = std::make_unique<platform::FakeAndroidSide>();
        side_ = fake.get();
        previous_ = platform::SetAndroidSide(std::move(fake));
    }
    ~FakeAndroid() { platform::SetAndroidSide(std::move(previous_)); }
    FakeAndroid(const FakeAndroid&) = delete;
    FakeAndroid& operator=(const FakeAndroid&) = delete;

    // The installed side, owned by the process while this object lives.
    [[nodiscard]] platform::FakeAndroidSide& side() { return *side_; }
    platform::FakeAndroidSide* operator->() { return side_; }

  private:
    platform::FakeAndroidSide* side_ = nullptr;
    std::unique_ptr<platform::AndroidSide> previous_;
};

}  // namespace wumble::test
