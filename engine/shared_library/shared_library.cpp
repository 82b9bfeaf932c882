/*
 * Opens a library at run time and looks up its symbols, collecting failures into one message
 * instead of stopping.
 */
#include "engine/shared_library/shared_library.hpp"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = soname_ + " cannot be loaded: " + (why != nullptr ? why : "unknown reason");
    }
}

void* SharedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
        // The first missing symbol starts the message and later ones extend it: "x lacks a"
        // becomes "x lacks a, b".
        error_ += error_.empty() ? soname_ + " lacks " + name : std::string(", ") + name;
    }
    return symbol;
}

}  // namespace engine
