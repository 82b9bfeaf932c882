#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "game/core/type_name.hpp"

namespace wumble {

// True when code outside T can make a second T, which defeats a singleton.
template <class T>
inline constexpr bool HasAccessibleConstructor =
    std::is_default_constructible_v<T> || std::is_copy_constructible_v<T> ||
    std::is_move_constructible_v<T>;

// The error of a singleton type that code outside it can construct.
class SingletonError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

template <class T>
[[nodiscard]] std::string AccessibleConstructorMessage() {
    return TypeName<T>() +
           " has at least one accesible ctor making it impossible to enforce singleton behaviour";
}

// A process-wide object created on first access and kept until the process ends.
//
//   class CityManager : public TSingleton<CityManager> {
//       friend class TSingleton<CityManager>;
//       CityManager();
//   };
//
// T must keep its constructors non-public and befriend TSingleton<T>. A T that other code can
// construct (default, copy or move) makes Instance() throw SingletonError naming the type. The
// creation is thread-safe: the first caller constructs, concurrent callers wait.
template <class T>
class TSingleton {
  public:
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    static T& Instance() {
        if constexpr (HasAccessibleConstructor<T>) {
            throw SingletonError(AccessibleConstructorMessage<T>());
        } else {
            // Function-local statics are initialised once under a lock of their own, and are
            // destroyed in reverse order of creation, so a singleton that uses another in its
            // constructor outlives it.
            static T instance;
            return instance;
        }
    }

  protected:
    TSingleton() = default;
    ~TSingleton() = default;
};

// A lazily created object that can also be dropped and made again. Not thread-safe: used on the
// main thread only. T may keep its constructor private if it befriends Singleton<T>.
template <class T>
class Singleton {
  public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T& Instance() {
        CreateInstance();
        return *Slot();
    }
    static void CreateInstance() {
        if (!Slot()) {
            // make_unique cannot reach a constructor that only this class is befriended for.
            Slot() = std::unique_ptr<T>(new T());
        }
    }
    static void DestroyInstance() { Slot().reset(); }
    [[nodiscard]] static bool HasInstance() { return Slot() != nullptr; }

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace wumble
