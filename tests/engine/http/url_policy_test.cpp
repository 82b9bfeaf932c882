/*
 * Checks which URLs the policy accepts and how it splits the accepted ones into scheme, host, path
 * and port. HTTPS passes for named and numeric hosts alike, while plain HTTP needs both a loopback
 * host and the caller's flag. A table drives CheckUrl by itself, and a second test holds its
 * answers against those of CheckUrlWithCurl. The tests share no data, but a library once loaded
 * stays visible to the whole process, so the test about loading libcurl runs in a child.
 */
#include "engine/http/url_policy.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The first two members are the arguments of CheckUrl and the last is the expected verdict. Rows
// are filled by position, so swapping the two bools would still compile.
struct UrlCase {
    const char* url;
    bool allowLoopbackHttp;
    bool allowed;
};

class UrlPolicyTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPolicyTest, AllowsHttpsAndLoopbackPlainHttpOnly) {
    const UrlCase& c = GetParam();
    const engine::UrlCheck check = engine::CheckUrl(c.url, c.allowLoopbackHttp);
    EXPECT_EQ(check.allowed, c.allowed) << c.url << " reason: " << check.reason;
    // A reason is present exactly when the URL is refused, so callers can rely on either one.
    EXPECT_EQ(check.reason.empty(), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPolicyTest,
    ::testing::Values(
        UrlCase{"https://example.com//a/zint/x", false, true},
        UrlCase{"HTTPS://Example.COM/", false, true},
        UrlCase{"https://127.0.0.1:8443/", true, true},
        UrlCase{"http://127.0.0.1:8443/a", false, false},
        UrlCase{"http://127.0.0.1:8443/a", true, true}, UrlCase{"http://127.45.6.7/", true, true},
        UrlCase{"http://localhost:1/", true, true}, UrlCase{"http://LOCALHOST:1/", true, true},
        UrlCase{"http://[::1]:8080/", true, true}, UrlCase{"http://[::2]:8080/", true, false},
        UrlCase{"http://128.0.0.1/", true, false}, UrlCase{"http://0.0.0.0:80/", true, false},
        UrlCase{"http://10.0.0.1/", true, false}, UrlCase{"http://example.com/", true, false},
        UrlCase{"http://127.0.0.1.example.com/", true, false},
        UrlCase{"http://localhost.example.com/", true, false},
        UrlCase{"http://[::ffff:8.8.8.8]/", true, false},
        UrlCase{"https://user:pw@example.com/", false, false},
        UrlCase{"ftp://127.0.0.1/", true, false}, UrlCase{"file:///etc/passwd", true, false},
        UrlCase{"example.com/path", true, false}, UrlCase{"", true, false},
        UrlCase{"https://", true, false}, UrlCase{"http://[0:0:0:0:0:0:0:1]:80/", true, true},
        UrlCase{"HTTP://127.0.0.1/", true, true}, UrlCase{"https://user@127.0.0.1/", false, false},
        UrlCase{"http://127.0.0.1:65535/a%20b?q=1#top", true, true},
        UrlCase{"http://127.0.0.1/../x", true, true}, UrlCase{"http://127.0.0.1/ x", true, false},
        UrlCase{"https://127.0.0.1:65536/", false, false},
        UrlCase{"https://[fe80::1%25eth0]/", false, true}));

// URLs of the plain form (read without libcurl) and near misses that libcurl reads: both readings
// agree on every field.
TEST(UrlPolicy, PlainUrlsReadAsLibcurlReadsThem) {
    // 127.1 and 0x7f.0.0.1 are the short and hexadecimal spellings of 127.0.0.1. No verdict is
    // written down for any row: what counts is that both functions give the same one.
    const char* const urls[] = {
        "https://127.0.0.1:8443//a/zint/x?auth_token=SECRET",
        "https://127.0.0.1",
        "HTTPS://10.1.2.3:443?x#y",
        "http://127.0.0.1:8080/a/b/",
        "http://[::1]:8080/",
        "http://[0:0:0:0:0:0:0:1]/x",
        "https://[::ffff:8.8.8.8]:1/",
        "http://127.45.6.7/%7Euser/;p=1,2@x:y!$&'()*+",
        "https://127.0.0.1:0443/",
        "https://127.0.0.1:/",
        "https://127.0.0.1:99999/",
        "https://127.0.0.1/a/./b",
        "https://127.0.0.1/a/../b",
        "https://127.1/",
        "https://0x7f.0.0.1/",
        "https://127.0.0.01/",
        "https://u:p@127.0.0.1/",
        "https://127.0.0.1/%zz",
        "https://127.0.0.1#a#b",
        "ftp://127.0.0.1/",
    };
    for (const bool allowHttp : {false, true}) {
        for (const char* url : urls) {
            const engine::UrlCheck ours = engine::CheckUrl(url, allowHttp);
            const engine::UrlCheck curl = engine::CheckUrlWithCurl(url, allowHttp);
            EXPECT_EQ(ours.allowed, curl.allowed) << url;
            EXPECT_EQ(ours.reason, curl.reason) << url;
            // The fields are compared for accepted URLs; what they hold after a refusal is left
            // open.
            if (curl.allowed) {
                EXPECT_EQ(ours.scheme, curl.scheme) << url;
                EXPECT_EQ(ours.host, curl.host) << url;
                EXPECT_EQ(ours.path, curl.path) << url;
                EXPECT_EQ(ours.port, curl.port) << url;
            }
        }
    }
}

// In a process of its own (a death-test child), so that no earlier test has loaded libcurl.
TEST(UrlPolicy, PlainUrlsAreReadWithoutLibcurl) {
    // This style starts the test binary afresh for the child. The "fast" style merely forks, and
    // the child would inherit a libcurl that the parent had already mapped.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto curlMapped = [] {
        // RTLD_NOLOAD finds the library if it is already mapped and never loads it, so the probe
        // does not disturb what it measures. A handle it does return holds a reference, hence the
        // dlclose.
        void* handle = dlopen("libcurl.so.4", RTLD_NOLOAD | RTLD_LAZY);
        if (handle != nullptr) {
            dlclose(handle);
        }
        return handle != nullptr;
    };
    // The order matters: numeric URLs first, then the probe, then a named host, which does bring
    // libcurl in. The last probe must find it; without that, a wrong library name would let the
    // test pass.
    EXPECT_EXIT(
        {
            const bool plain = engine::CheckUrl("https://127.0.0.1:8443/a", false).allowed &&
                               engine::CheckUrl("http://[::1]/", true).allowed;
            const bool unloaded = !curlMapped();
            const bool named = engine::CheckUrl("https://example.com/", false).allowed;
            std::exit(plain && unloaded && named && curlMapped() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UrlPolicy, PathOmitsTheQuery) {
    const engine::UrlCheck check =
        engine::CheckUrl("https://example.com//a/zint/x?auth_token=SECRET", false);
    ASSERT_TRUE(check.allowed);
    // The leading double slash is kept as written, and the text from the question mark on is left
    // out.
    EXPECT_EQ(check.path, "//a/zint/x");
    EXPECT_EQ(check.host, "example.com");
}

TEST(UrlPolicy, LoopbackHosts) {
    struct HostCase {
        const char* host;
        bool loopback;
    };
    const HostCase cases[] = {
        {"127.0.0.1", true}, {"127.255.255.254", true}, {"::1", true},        {"[::1]", true},
        {"localhost", true}, {"0.0.0.0", false},        {"126.0.0.1", false}, {"::", false},
        {"", false},         {"127.1", false}};
    for (const HostCase& c : cases) {
        EXPECT_EQ(engine::IsLoopbackHost(c.host), c.loopback) << c.host;
    }
}

}  // namespace
