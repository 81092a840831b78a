#include "web/cookie_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/loopback_server.h"
#include "web/wininet_fetch.h"

// Picture servers on loopback hosts of their own that set many cookies, fetched through
// WinInetFetch on the process's cookie store: what they are sent back shows what the store kept.
// Each test has hosts no other test of the binary uses, so that what other tests leave in the
// store only ever counts as older.

namespace gallery {
namespace {

// prefix and a number of five digits, so that names of one prefix have one length.
std::string Numbered(const std::string& prefix, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", n);
  return prefix + digits;
}

// The name=value pairs of a Cookie line, by name.
std::map<std::string, std::string> Sent(const RecordedRequest& request) {
  std::map<std::string, std::string> cookies;
  const std::string line = request.Header("Cookie");
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = std::min(line.find("; ", start), line.size());
    const std::string pair = line.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    cookies[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    start = end + 2;
  }
  return cookies;
}

std::map<std::string, std::string> Named(const std::vector<std::string>& names,
                                         const std::string& value) {
  std::map<std::string, std::string> cookies;
  for (const std::string& name : names) cookies[name] = value;
  return cookies;
}

// A server on address answering "/album/probe" with no cookie, and anything else with the lines
// setCookies gives for its count of such answers so far (0 first); asked for under host.
class CookieServer {
 public:
  using Lines = std::function<std::vector<std::string>(int answered)>;
  CookieServer(const std::string& address, Lines setCookies, std::string host = "")
      : server_(
            [this, setCookies](const RecordedRequest& r) {
              std::vector<std::string> headers;
              if (r.target != "/album/probe") {
                for (const std::string& line : setCookies(answered_++)) {
                  headers.push_back("Set-Cookie: " + line);
                }
              }
              return MakeReply("200 OK", headers, "\xFF\xD8");
            },
            0, address),
        host_(host.empty() ? address : std::move(host)) {}

  [[nodiscard]] bool listening() const { return server_.port() != 0; }
  void Fetch(int times) {
    for (int i = 0; i < times; ++i) WinInetFetch(Url("/album/" + std::to_string(i) + ".jpg"));
  }
  // What the store sends this host now.
  std::map<std::string, std::string> Probe() {
    WinInetFetch(Url("/album/probe"));
    return Sent(server_.requests().back());
  }

 private:
  Text Url(const std::string& path) const {
    return Text("http://" + host_ + ":" + std::to_string(server_.port()) + path);
  }

  std::atomic<int> answered_{0};
  LoopbackServer server_;
  std::string host_;
};

// The cookies one host keeps are its newest kMaxCookiesPerDomain, whatever attributes they came
// with: each kind below is taken out again once newer cookies push it past the bound.
TEST(CookieBoundsTest, AHostKeepsItsNewestCookies) {
  const std::vector<std::string> kinds = {
      "k1=1",
      "k2=1; Path=/",
      "k3=1; Path=/album",
      "K4=1; path=\"/album/\"",
      "k5=1; Path=",
      "k6=1; Domain=localhost",
      "k7=1; Secure",
      "__Secure-k8=1; Secure",
      "__Host-k9=1; Secure; Path=/",
      "k10=1; Max-Age=3600; HttpOnly",
      "k11=1; Expires=Wed, 01 Jan 2098 00:00:00 GMT",
  };
  const char* const attributes[] = {"", "; Path=/", "; Domain=localhost; HttpOnly"};
  constexpr int kPerResponse = 30;
  // Asked for as localhost: a host no other test uses, and one the store trusts with Secure.
  CookieServer server(
      "127.0.0.1",
      [&](int answered) {
        if (answered == 0) return kinds;
        std::vector<std::string> lines;
        for (int i = (answered - 1) * kPerResponse; i < answered * kPerResponse; ++i) {
          lines.push_back(Numbered("c", i) + "=1" + attributes[i % 3]);
        }
        return lines;
      },
      "localhost");
  ASSERT_TRUE(server.listening());
  server.Fetch(1);
  EXPECT_EQ(server.Probe(), Named({"k1", "k2", "k3", "K4", "k5", "k6", "k7", "__Secure-k8",
                                   "__Host-k9", "k10", "k11"},
                                  "1"));

  const int responses = static_cast<int>(kMaxCookiesPerDomain) / kPerResponse + 1;
  server.Fetch(responses);
  std::vector<std::string> newest;
  for (int i = responses * kPerResponse - static_cast<int>(kMaxCookiesPerDomain);
       i < responses * kPerResponse; ++i) {
    newest.push_back(Numbered("c", i));
  }
  EXPECT_EQ(server.Probe(), Named(newest, "1"));
}

// A cookie set again, under any letter case of its name, is one cookie: the newest, holding the
// last value, taking one place.
TEST(CookieBoundsTest, ACookieSetAgainCountsOnce) {
  constexpr int kKept = 10;
  constexpr int kNew = 20;
  constexpr int kRounds = 10;
  CookieServer server("127.0.0.42", [&](int answered) {
    std::vector<std::string> lines;
    const std::string prefix = answered % 2 == 0 ? "keep" : "KEEP";
    for (int i = 0; i < kKept; ++i) {
      lines.push_back(Numbered(prefix, i) + "=" + std::to_string(answered) + "; Path=/");
    }
    for (int i = answered * kNew; i < (answered + 1) * kNew; ++i) {
      lines.push_back(Numbered("n", i) + "=" + std::to_string(answered));
    }
    return lines;
  });
  ASSERT_TRUE(server.listening());
  server.Fetch(kRounds);

  std::map<std::string, std::string> want;
  for (int i = 0; i < kKept; ++i) want[Numbered("KEEP", i)] = std::to_string(kRounds - 1);
  const int fresh = static_cast<int>(kMaxCookiesPerDomain) - kKept;
  for (int i = kRounds * kNew - fresh; i < kRounds * kNew; ++i) {
    want[Numbered("n", i)] = std::to_string(i / kNew);
  }
  EXPECT_EQ(server.Probe(), want);
}

// Past kMaxCookies in all, the oldest cookies go, whichever hosts set them: here the first
// hosts' (each host sets exactly its own bound).
TEST(CookieBoundsTest, TheStoreKeepsItsNewestCookiesInAll) {
  constexpr int kPerResponse = 30;
  constexpr int kResponses = static_cast<int>(kMaxCookiesPerDomain) / kPerResponse;
  constexpr int kHosts = static_cast<int>(kMaxCookies / kMaxCookiesPerDomain) + 2;
  std::vector<std::unique_ptr<CookieServer>> servers;
  for (int h = 0; h < kHosts; ++h) {
    std::string address = "127.0.0.";
    address += std::to_string(60 + h);
    const std::string prefix = Numbered("h", h) + "c";
    servers.push_back(std::make_unique<CookieServer>(address, [=](int answered) {
      std::vector<std::string> lines;
      for (int i = answered * kPerResponse; i < (answered + 1) * kPerResponse; ++i) {
        lines.push_back(Numbered(prefix, i) + "=1; Path=/");
      }
      return lines;
    }));
    ASSERT_TRUE(servers.back()->listening()) << address;
    servers.back()->Fetch(kResponses);
  }
  std::size_t total = 0;
  for (int h = 0; h < kHosts; ++h) {
    SCOPED_TRACE(h);
    const std::size_t kept = servers[h]->Probe().size();
    EXPECT_EQ(kept, h < 2 ? 0u : kMaxCookiesPerDomain);
    total += kept;
  }
  EXPECT_EQ(total, kMaxCookies);
}

}  // namespace
}  // namespace gallery
