/*
 * Runs one parameterised test that opens a library by soname, binds two strlen-typed pointers and
 * checks what comes back. Each row of the case table gives the names and the expected outcome, so
 * a full success, a library that does not open and missing symbols all pass through the same body.
 * Readiness and error text must agree: the error is empty exactly when the library is ready.
 */
#include "engine/shared_library/shared_library.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Strlen = std::size_t(const char*);

struct LibraryCase {
    const char* soname;
    const char* first;  // symbols bound in turn
    const char* second;
    bool ready;
    const char* reason;  // a part of error(); empty when ready
};

class SharedLibraryTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(SharedLibraryTest, BindsEveryFunctionOrSaysWhyNot) {
    const LibraryCase& c = GetParam();
    engine::SharedLibrary library(c.soname);
    Strlen* first = nullptr;
    Strlen* second = nullptr;
    library.Bind(first, c.first);
    library.Bind(second, c.second);
    EXPECT_EQ(library.Ready(), c.ready) << library.error();
    EXPECT_EQ(library.error().empty(), c.ready);
    // An empty reason is found at position 0 even in an empty string, so the ready row passes here
    // too.
    EXPECT_NE(library.error().find(c.reason), std::string::npos) << library.error();
    if (c.ready) {
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first("wumble"), 6u);  // the library's own function, called through the pointer
    } else if (std::strstr(c.soname, "wumble") != nullptr) {
        EXPECT_EQ(first, nullptr);  // a library that did not open binds nothing
        EXPECT_EQ(second, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedLibraryTest,
    ::testing::Values(LibraryCase{"libc.so.6", "strlen", "strlen", true, ""},
                      LibraryCase{"libwumble-absent.so.0", "strlen", "strlen", false,
                                  "libwumble-absent.so.0 cannot be loaded: "},
                      LibraryCase{"libc.so.6", "wumble_absent_one", "strlen", false,
                                  "libc.so.6 lacks wumble_absent_one"},
                      LibraryCase{"libc.so.6", "wumble_absent_one", "wumble_absent_two", false,
                                  "libc.so.6 lacks wumble_absent_one, wumble_absent_two"}));

}  // namespace
