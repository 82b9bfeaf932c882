#include "engine/http/url_policy.hpp"

#include <gtest/gtest.h>

namespace {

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
        UrlCase{"https://", true, false}));

TEST(UrlPolicy, PathOmitsTheQuery) {
    const engine::UrlCheck check =
        engine::CheckUrl("https://example.com//a/zint/x?auth_token=SECRET", false);
    ASSERT_TRUE(check.allowed);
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
