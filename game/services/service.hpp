#pragma once

#include <string_view>
#include <utility>

namespace wumble {

template <class I>
class ServiceHandle;

// The process's provider of the service interface I, reached by callers that sit beside or below
// the provider. Until a provider is installed, and after every installation ended, Get answers
// the interface's null object (I::Null), whose every answer is what the game sees while the
// provider does not exist. A call is one virtual call: nothing is allocated.
//
// An interface I declares, besides its pure virtual members:
//   static constexpr std::string_view kName = "Boosts";   // its name in the `services` listing
//   class Null;                                            // the null object, final
template <class I>
class Service {
  public:
    [[nodiscard]] static I& Get() noexcept { return *current_; }
    // Whether a provider is installed (Get is not the null object).
    [[nodiscard]] static bool Installed() noexcept { return top_ != nullptr; }
    // Ends every installation at once (their handles end without effect): tests start from the
    // null object.
    static void Reset() noexcept;

  private:
    friend class ServiceHandle<I>;

    static void Refresh() noexcept { current_ = top_ != nullptr ? top_->provider_ : &null_; }

    static inline typename I::Null null_{};
    static inline I* current_ = &null_;
    // The latest installation still in force; each handle links to the one it covers.
    static inline ServiceHandle<I>* top_ = nullptr;
};

// One installation of a provider of I, in force while the handle lives. Installations nest: the
// latest one in force answers, and when it ends the one it covered answers again. A handle that
// ends out of order (not the latest) leaves the one in force as it is and is simply removed, so
// every handle's end restores exactly what the others still hold. Move-only; the provider must
// outlive its handle.
template <class I>
class [[nodiscard]] ServiceHandle {
  public:
    ServiceHandle() = default;
    explicit ServiceHandle(I& provider) noexcept { Link(provider); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    ServiceHandle(ServiceHandle&& other) noexcept { TakeOver(other); }
    ServiceHandle& operator=(ServiceHandle&& other) noexcept {
        if (this != &other) {
            End();
            TakeOver(other);
        }
        return *this;
    }
    ~ServiceHandle() { End(); }

    // Ends what the handle held, then installs `provider` with this handle (the form for a
    // member handle of the provider's owner).
    void Reset(I& provider) noexcept {
        End();
        Link(provider);
    }

    // Ends the installation now; the destructor then does nothing.
    void End() noexcept {
        if (!linked_) {
            return;
        }
        if (above_ != nullptr) {
            above_->below_ = below_;
        } else {
            Service<I>::top_ = below_;
        }
        if (below_ != nullptr) {
            below_->above_ = above_;
        }
        above_ = below_ = nullptr;
        linked_ = false;
        Service<I>::Refresh();
    }
    [[nodiscard]] bool Active() const noexcept { return linked_; }

  private:
    friend class Service<I>;

    void Link(I& provider) noexcept {
        provider_ = &provider;
        below_ = Service<I>::top_;
        if (below_ != nullptr) {
            below_->above_ = this;
        }
        Service<I>::top_ = this;
        linked_ = true;
        Service<I>::Refresh();
    }

    void TakeOver(ServiceHandle& other) noexcept {
        provider_ = other.provider_;
        linked_ = std::exchange(other.linked_, false);
        below_ = std::exchange(other.below_, nullptr);
        above_ = std::exchange(other.above_, nullptr);
        if (!linked_) {
            return;
        }
        if (above_ != nullptr) {
            above_->below_ = this;
        } else {
            Service<I>::top_ = this;
        }
        if (below_ != nullptr) {
            below_->above_ = this;
        }
    }

    I* provider_ = nullptr;
    ServiceHandle* below_ = nullptr;
    ServiceHandle* above_ = nullptr;
    bool linked_ = false;
};

template <class I>
void Service<I>::Reset() noexcept {
    for (ServiceHandle<I>* handle = top_; handle != nullptr;) {
        ServiceHandle<I>* below = handle->below_;
        handle->below_ = handle->above_ = nullptr;
        handle->linked_ = false;
        handle = below;
    }
    top_ = nullptr;
    Refresh();
}

// Installs `provider` as the provider of I until the handle ends.
template <class I>
[[nodiscard]] ServiceHandle<I> Install(I& provider) noexcept {
    return ServiceHandle<I>(provider);
}

// The provider of I in force (its null object while none is installed).
template <class I>
[[nodiscard]] I& Get() noexcept {
    return Service<I>::Get();
}

}  // namespace wumble
