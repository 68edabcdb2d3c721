// What the two web requests make of replies and proxies a well-behaved
// server would not send: each against a raw server on loopback that
// records what reached it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/linux/Proxies.h"
#include "platform/linux/QtInternet.h"
#include "platform/linux/QtTransfer.h"
#include "probes/Connectivity.h"
#include "tests/support/RawServer.h"
#include "toolkit/Error.h"
#include "toolkit/Waiter.h"

using platform::gnulinux::ProxyRoute;
using platform::gnulinux::QtInternet;
using platform::gnulinux::QtTransfer;
using testing_support::RawServer;

namespace {

// Sets an environment variable for one scope, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedVariable() {
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool had_;
};

// The fetch's result: the body, or "error N", and what it reported.
struct Fetched {
    std::string result;
    std::vector<std::string> reported;
};

Fetched fetch(const std::string& url) {
    toolkit::Waiter waiter;
    Fetched fetched;
    QtTransfer::Options options;
    options.requestTimeout = std::chrono::seconds(10);
    options.report = [&](const std::string& line) { fetched.reported.push_back(line); };
    QtTransfer transfer(options, waiter);
    try {
        fetched.result = transfer.OpenURL(url);
    } catch (const toolkit::Error& e) {
        fetched.result = "error " + std::to_string(e.number());
    }
    return fetched;
}

const std::string kFailed = "error " + std::to_string(probes::transfer_errors::RequestFailed);

TEST(PublicAddressReply, OnlyAFinal2xxBodyIsTheAnswerAndEveryFailureSaysWhyOnce) {
    struct Case {
        std::string reply;
        std::string result;    // the body, or kFailed
        std::string reported;  // empty: nothing
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.9", "203.0.113.9", ""},
        // Interim replies come before the final one and are skipped.
        {"HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n"
         "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.9",
         "203.0.113.9", ""},
        // The status decides: no error page's last word becomes the address.
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: http://elsewhere.invalid/\r\nContent-Length: 5\r\n\r\nmoved",
         kFailed, "public address lookup failed: HTTP 301"},
        {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 12\r\n\r\nlogin please", kFailed,
         "public address lookup failed: HTTP 401"},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 17\r\n\r\nerror at 10.0.0.1", kFailed,
         "public address lookup failed: HTTP 500"},
        // Framing: chunked, to the end of the connection, one length given twice.
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6;x=y\r\n203.0.\r\n5\r\n113.9\r\n0\r\n\r\n",
         "203.0.113.9", ""},
        {"HTTP/1.0 200 OK\r\n\r\n203.0.113.9 ", "203.0.113.9 ", ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Length: 11\r\n\r\n203.0.113.9", "203.0.113.9", ""},
        // What it did not ask for is refused, never shown.
        {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Length: 4\r\n\r\n203.0.113.9", kFailed,
         "public address lookup failed: the reply has conflicting Content-Length headers"},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08\x00", kFailed,
         "public address lookup failed: content coding gzip was not asked for"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n203.0.113.9", kFailed,
         "public address lookup failed: the connection closed before the end of the reply"},
        // TLS on port 80: the server's first bytes are no status line.
        {std::string("\x16\x03\x01\x00\x2a\x02\x00\x00\x26\x03\x03", 11), kFailed,
         "public address lookup failed: the reply does not begin with an HTTP/1 status line"},
        // The connection breaks before any reply: one request went out, and
        // no second one follows it.
        {"", kFailed, "public address lookup failed: the connection closed without a reply"},
    };
    for (const Case& c : cases) {
        RawServer server(c.reply);
        ASSERT_TRUE(server.ok());
        const Fetched fetched = fetch(server.url());
        EXPECT_EQ(fetched.result, c.result) << "for reply " << c.reply;
        EXPECT_EQ(fetched.reported, c.reported.empty() ? std::vector<std::string>{} : std::vector{c.reported})
            << "for reply " << c.reply;
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u) << "for reply " << c.reply;
        EXPECT_TRUE(requests[0].starts_with("GET / HTTP/1.1\r\n")) << requests[0];
        EXPECT_NE(requests[0].find("\r\nAccept-Encoding: identity\r\n"), std::string::npos);
    }
}

// A proxy setting that cannot be used fails both requests with nothing sent:
// neither the site nor the would-be proxy hears of them.
TEST(UnusableProxy, FailsBothRequestsWithNothingSent) {
    RawServer site("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.9");
    RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n198.51.100.1");
    ASSERT_TRUE(site.ok() && proxy.ok());
    const std::string at = "127.0.0.1:" + std::to_string(proxy.port());
    const std::map<std::string, std::string> settings = {
        {"socks4://" + at, "proxy scheme socks4 not supported"},
        {"https://" + at, "proxy scheme https not supported"},
        {"::garbage::%%", "proxy address does not parse"},
        {"http://[zz", "proxy address does not parse"},
    };
    for (const auto& [setting, why] : settings) {
        const ScopedVariable variable("http_proxy", setting);
        const Fetched fetched = fetch(site.url());
        EXPECT_EQ(fetched.result, kFailed) << setting;
        EXPECT_EQ(fetched.reported, std::vector<std::string>{"public address lookup failed: " + why}) << setting;

        toolkit::Waiter waiter;
        std::vector<std::string> reported;
        QtInternet internet(QtInternet::Options{.report = [&](const std::string& line) { reported.push_back(line); }},
                            waiter);
        EXPECT_EQ(probes::ProbeConnectivity(internet, "{Qor} Lumenfold 1.5", site.url()),
                  probes::ProbeResult::Unreachable)
            << setting;
        EXPECT_EQ(reported, std::vector<std::string>{"reachability probe failed: " + why}) << setting;
    }
    EXPECT_TRUE(site.requests().empty());
    EXPECT_TRUE(proxy.requests().empty());
}

TEST(UnusableProxy, TheDesktopsFirstProxyDecides) {
    using Kind = ProxyRoute::Kind;
    const auto kindOf = [](std::vector<std::string> answer) {
        return platform::gnulinux::parseDesktopProxies(answer).kind;
    };
    EXPECT_EQ(kindOf({}), Kind::Direct);
    EXPECT_EQ(kindOf({"direct://"}), Kind::Direct);
    EXPECT_EQ(kindOf({"http://proxy:3128", "direct://"}), Kind::Http);
    EXPECT_EQ(kindOf({"socks://proxy:1080"}), Kind::Socks5);
    EXPECT_EQ(kindOf({"socks4://proxy:1080", "direct://"}), Kind::Unusable);
    EXPECT_EQ(platform::gnulinux::parseDesktopProxies({"https://proxy:443"}).problem,
              "desktop proxy scheme https not supported");
}

// Through an HTTP proxy, only the site's own answer counts as reachable:
// the proxy's refusal, or its report that it could not reach the site,
// does not. Without a proxy in between, a 502 is the site's answer.
TEST(ProbeThroughProxy, AProxysRefusalIsNotTheSiteAnswering) {
    const std::map<std::string, probes::ProbeResult> replies = {
        {"HTTP/1.1 200 OK\r\n\r\n", probes::ProbeResult::Reachable},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", probes::ProbeResult::Reachable},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n",
         probes::ProbeResult::Unreachable},
        {"HTTP/1.1 502 Bad Gateway\r\n\r\n", probes::ProbeResult::Unreachable},
        {"HTTP/1.1 504 Gateway Timeout\r\n\r\n", probes::ProbeResult::Unreachable},
    };
    toolkit::Waiter waiter;
    for (const auto& [reply, expected] : replies) {
        RawServer proxy(reply);
        ASSERT_TRUE(proxy.ok());
        const ScopedVariable variable("http_proxy", "http://user:secret@127.0.0.1:" + std::to_string(proxy.port()));
        QtInternet internet(QtInternet::Options{.report = [](const std::string&) {}}, waiter);
        EXPECT_EQ(probes::ProbeConnectivity(internet, "{Qor} Lumenfold 1.5", "http://probe.lumenfold.invalid/"),
                  expected)
            << reply;
        const auto requests = proxy.requests();
        ASSERT_EQ(requests.size(), 1u) << reply;
        EXPECT_TRUE(requests[0].starts_with("GET http://probe.lumenfold.invalid/ HTTP/1.1\r\n")) << requests[0];
        EXPECT_NE(requests[0].find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
    }
    RawServer site("HTTP/1.1 502 Bad Gateway\r\n\r\n");
    QtInternet direct(QtInternet::Options{.report = [](const std::string&) {}}, waiter);
    EXPECT_EQ(probes::ProbeConnectivity(direct, "{Qor} Lumenfold 1.5", site.url()), probes::ProbeResult::Reachable);
}

// A probe whose connection breaks before the reply is unreachable, after
// one request and no second.
TEST(ProbeThroughProxy, ABrokenConnectionIsOneRequestAndNoAnswer) {
    RawServer site("");
    ASSERT_TRUE(site.ok());
    toolkit::Waiter waiter;
    QtInternet internet(QtInternet::Options{.report = [](const std::string&) {}}, waiter);
    EXPECT_EQ(probes::ProbeConnectivity(internet, "{Qor} Lumenfold 1.5", site.url()), probes::ProbeResult::Unreachable);
    EXPECT_EQ(site.requests().size(), 1u);
}

}  // namespace
