#pragma once

#include <gtest/gtest.h>

#include "engine/prefs/pref_store.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble::testing {

// Each test on a fresh in-memory store, installed as the process's store before SetUp and put
// away after TearDown.
class StoreTest : public ::testing::Test {
  protected:
    // The process's store, which the helpers under test read and write.
    engine::PrefStore& store() { return engine::Prefs(); }

  private:
    test::MemoryPrefs prefs_;
};

}  // namespace wumble::testing
