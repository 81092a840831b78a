// The process's proxy choice: pages (WinHttpFetch) and pictures (WinInetFetch) through a loopback
// proxy when the environment or the user names one, and straight to the site when no_proxy or
// "proxy = none" says so.

#include "web/process_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/loopback_server.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using Mode = ProcessProxy::Mode;

TEST(ProcessProxyTest, CheckProxySetting) {
  struct Case {
    const char* value;
    Mode mode;  // kEnvironment: refused
  } cases[] = {
      {"none", Mode::kDirect},
      {"http://127.0.0.1:3128", Mode::kAddress},
      {"http://proxy.example:3128/", Mode::kAddress},
      {"https://proxy.example", Mode::kAddress},
      {"socks5h://127.0.0.1:1080", Mode::kAddress},
      {"http://ann:secret@proxy.example:3128", Mode::kAddress},  // proxy credentials
      {"None", Mode::kEnvironment},
      {"", Mode::kEnvironment},
      {"proxy.example:3128", Mode::kEnvironment},  // no scheme is guessed
      {"ftp://proxy.example", Mode::kEnvironment},
      {"http://", Mode::kEnvironment},
      {"http://proxy.example:99999", Mode::kEnvironment},
      {"http://proxy.example/path", Mode::kEnvironment},
      {"http://proxy.example/?q", Mode::kEnvironment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<ProcessProxy> proxy = CheckProxySetting(c.value);
    ASSERT_EQ(proxy.has_value(), c.mode != Mode::kEnvironment);
    if (proxy) {
      EXPECT_EQ(proxy->mode, c.mode);
      EXPECT_EQ(proxy->address, c.mode == Mode::kAddress ? c.value : "");
    }
  }
}

// The site, and a proxy that answers every request itself (so its answers are told apart) and
// refuses tunnels.
Reply FromSite(const RecordedRequest& r) { return MakeReply("200 OK", {}, "site " + r.target); }
Reply FromProxy(const RecordedRequest& r) {
  if (r.method == "CONNECT") return MakeReply("403 Forbidden", {}, "");
  return MakeReply("200 OK", {}, "proxy " + r.target);
}

// Sets proxy variables for one case and clears them and the process's choice afterwards.
class ScopedProxyVariables {
 public:
  explicit ScopedProxyVariables(const std::map<std::string, std::string>& variables) {
    for (const auto& [name, value] : variables) {
      setenv(name.c_str(), value.c_str(), 1);
      names_.push_back(name);
    }
  }
  ~ScopedProxyVariables() {
    for (const std::string& name : names_) unsetenv(name.c_str());
    SetProcessProxy({});
  }
  ScopedProxyVariables(const ScopedProxyVariables&) = delete;
  ScopedProxyVariables& operator=(const ScopedProxyVariables&) = delete;

 private:
  std::vector<std::string> names_;
};

TEST(ProcessProxyTest, PagesAndPicturesGoWhereTheChoiceSays) {
  LoopbackServer site(FromSite);
  LoopbackServer proxy(FromProxy);
  ASSERT_NE(site.port(), 0);
  ASSERT_NE(proxy.port(), 0);
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    ProcessProxy choice;
    bool viaProxy;
  } cases[] = {
      {"no variables", {}, {}, false},
      {"http_proxy", {{"http_proxy", proxyUrl}}, {}, true},
      {"all_proxy", {{"ALL_PROXY", proxyUrl}}, {}, true},
      {"no_proxy names the site", {{"http_proxy", proxyUrl}, {"no_proxy", "127.0.0.1"}}, {}, false},
      {"NO_PROXY", {{"http_proxy", proxyUrl}, {"NO_PROXY", "localhost,127.0.0.1"}}, {}, false},
      {"no_proxy names another host",
       {{"http_proxy", proxyUrl}, {"no_proxy", "example.com"}},
       {},
       true},
      {"proxy = none", {{"http_proxy", proxyUrl}}, {Mode::kDirect, ""}, false},
      // The user's own proxy wins over the variables, no_proxy included.
      {"proxy = URL", {{"no_proxy", "*"}}, {Mode::kAddress, proxyUrl}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedProxyVariables variables(c.variables);
    SetProcessProxy(c.choice);
    const std::string page = site.Url("/gexing/1001.html");
    const std::string picture = site.Url("/1001-2.jpg");
    const std::string want = c.viaProxy ? "proxy " : "site ";
    // Through a proxy, the request line carries the whole address.
    EXPECT_EQ(WinHttpFetch(Text(page)), Text(want + (c.viaProxy ? page : "/gexing/1001.html")));
    EXPECT_EQ(WinInetFetch(Text(picture)), Bytes(want + (c.viaProxy ? picture : "/1001-2.jpg")));
    // What the window names agrees with where libcurl went.
    EXPECT_EQ(ShownProxyFor(page), c.viaProxy ? proxyUrl : "");
  }
}

// The proxy as the window shows it: never a password, whichever way it was chosen.
TEST(ProcessProxyTest, ProxyForShowsNoCredentials) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    ProcessProxy choice;
    const char* url;
    const char* want;
  } cases[] = {
      {"chosen, with a password",
       {},
       {Mode::kAddress, "http://ann:pw@p.example:3128"},
       "http://g.example/",
       "http://p.example:3128"},
      {"variable, with a password",
       {{"http_proxy", "http://ann:pw@p.example:3128/"}},
       {},
       "http://g.example/",
       "http://p.example:3128"},
      {"no scheme is http",
       {{"http_proxy", "p.example:8080"}},
       {},
       "http://g.example/",
       "http://p.example:8080"},
      {"https reads https_proxy",
       {{"https_proxy", "socks5h://s.example:1080"}},
       {},
       "https://g.example/",
       "socks5h://s.example:1080"},
      {"no_proxy domain",
       {{"http_proxy", "http://p.example"}, {"no_proxy", " .example , x"}},
       {},
       "http://g.EXAMPLE/",
       ""},
      {"no_proxy is no suffix of a name",
       {{"http_proxy", "http://p.example"}, {"no_proxy", "ample"}},
       {},
       "http://g.example/",
       "http://p.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedProxyVariables variables(c.variables);
    SetProcessProxy(c.choice);
    EXPECT_EQ(ShownProxyFor(c.url), c.want);
  }
}

// A proxy a request names itself is used whatever the process's choice and the variables say.
TEST(ProcessProxyTest, RequestsOwnProxyWins) {
  LoopbackServer site(FromSite);
  LoopbackServer proxy(FromProxy);
  const ScopedProxyVariables variables(std::map<std::string, std::string>{{"no_proxy", "*"}});
  SetProcessProxy({Mode::kDirect, ""});
  const Text own("127.0.0.1:" + std::to_string(proxy.port()));
  const std::string page = site.Url("/page");
  EXPECT_EQ(WinHttpFetch(Text(page), {.proxy = own}), Text("proxy " + page));
  EXPECT_EQ(WinInetFetch(Text(page), {.proxy = own}), Bytes("proxy " + page));
  EXPECT_TRUE(site.requests().empty());
}

// https goes through a proxy as a tunnel; HTTPS_PROXY in capitals is read too.
TEST(ProcessProxyTest, HttpsAsksTheProxyForATunnel) {
  LoopbackServer proxy(FromProxy);
  const ScopedProxyVariables variables(std::map<std::string, std::string>{
      {"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(proxy.port())}});
  EXPECT_EQ(WinHttpFetch(Text("https://gallery.invalid/page")), Text());
  const std::vector<RecordedRequest> seen = proxy.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, "gallery.invalid:443");
}

}  // namespace
}  // namespace gallery
