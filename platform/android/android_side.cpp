/*
 * Holds the process's one current Android side and replaces it on request, carrying the message
 * receiver over.
 */
#include "platform/android/android_side.hpp"

#include "platform/android/fake_android_side.hpp"

namespace platform {

namespace {

std::unique_ptr<AndroidSide>& Current() {
    static std::unique_ptr<AndroidSide> side = std::make_unique<FakeAndroidSide>();
    return side;
}

}  // namespace

AndroidSide& Android() {
    return *Current();
}

std::unique_ptr<AndroidSide> SetAndroidSide(std::unique_ptr<AndroidSide> side) {
    if (!side) {
        side = std::make_unique<FakeAndroidSide>();
    }
    // Copied before the swap: afterwards `side` is the previous one, which keeps its own receiver.
    side->SetMessageReceiver(Current()->messageReceiver());
    std::swap(Current(), side);
    return side;
}

}  // namespace platform
