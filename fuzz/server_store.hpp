#pragma once

#include <memory>
#include <string>

#include "server/core/store.hpp"

namespace fuzz {

// One in-memory store for a fuzz program's whole run: players met by earlier inputs stay, as on
// a server that has run for a while.
inline server::Store& ServerStore() {
    static const std::unique_ptr<server::Store> store = [] {
        std::string error;
        auto opened = server::Store::OpenInMemory(error);
        if (!opened) {
            __builtin_trap();
        }
        return opened;
    }();
    return *store;
}

}  // namespace fuzz
