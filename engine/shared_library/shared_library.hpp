#pragma once

#include <string>
#include <type_traits>

namespace engine {

// A library the program opens at run time, when it is first needed, instead of linking it: a run
// that never needs it never maps it (libcurl and its TLS stack, libcrypto, SDL_mixer).
//
// The library is opened by its soname (dlopen, RTLD_NOW | RTLD_LOCAL) and never closed, so the
// functions bound from it stay valid for the life of the process. Whether it is usable is decided
// once every function is bound: Ready() answers true when it opened and every Bind found its
// symbol; otherwise error() says why in one line, naming the soname and, for a library that
// opened, each symbol it lacks.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* soname);

    // Sets `function` to the library's symbol `name` (null when it lacks it or did not open).
    template <class Function>
    void Bind(Function*& function, const char* name) {
        static_assert(std::is_function_v<Function>);
        function = reinterpret_cast<Function*>(Symbol(name));
    }

    [[nodiscard]] bool Ready() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    void* Symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;  // empty while usable
};

}  // namespace engine
