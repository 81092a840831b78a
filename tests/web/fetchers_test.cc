// The rules both fetchers keep, as one table run against each of them: what a broken exchange
// gives, and how Set-Cookie lines in any letter case are read. The table runs again under a
// Turkish locale, where a locale-following case fold turns "I" into a dotless "ı".

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "tests/web/fault_routes.h"
#include "tools/loopback_server.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

Reply Route(const RecordedRequest& r) {
  if (r.target == "/cookies") {
    return MakeReply(
        "200 OK", {"Set-Cookie: a=1; path=/", "SET-COOKIE: b=2", "set-cookie: c=3; HttpOnly"}, "c");
  }
  if (r.target == "/IDENTITY") return MakeReply("200 OK", {"X-Info: I"}, "INFO");
  return MakeReply("404 Not Found", {}, "none");
}

LoopbackServer& Server() {
  static LoopbackServer server(testing::WithFaultRoutes(Route));
  return server;
}

// What one fetch gave, in terms both fetchers share.
struct Outcome {
  std::string body;
  bool failed = false;  // the page fetcher's 7xx status, the raw fetcher's cut body
  Text headers;
  Text responseCookies;
  Text cookies;  // the caller's "z=9" after the merge
};

struct Fetcher {
  const char* name;
  std::function<Outcome(const Text& url)> fetch;
};

const Fetcher kFetchers[] = {
    {"page fetcher",
     [](const Text& url) {
       Outcome o;
       o.cookies = "z=9";
       Text status;
       Bytes body;
       WinHttpFetch(url, {.cookies = &o.cookies,
                          .responseCookies = &o.responseCookies,
                          .responseHeaders = &o.headers,
                          .timeoutSeconds = 1,
                          .status = &status,
                          .responseBody = &body});
       o.body = body.str();
       o.failed = status.view().substr(0, 2) == "71" || status.view().substr(0, 2) == "70";
       return o;
     }},
    {"raw fetcher",
     [](const Text& url) {
       using namespace std::chrono_literals;
       Outcome o;
       o.cookies = "z=9";
       bool whole = false;
       o.body = WinInetFetch(url, {.cookies = &o.cookies,
                                   .responseCookies = &o.responseCookies,
                                   .responseHeaders = &o.headers,
                                   .bodyWhole = &whole,
                                   .timeouts = PictureTimeouts{1s, 1s}})
                    .str();
       o.failed = !whole;
       return o;
     }},
};

// Sets the whole process locale for a scope; ok() is false when the system lacks it.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

void RunSharedTable() {
  struct Case {
    const char* name;
    std::string url;
    std::string body;
    bool failed;
    Text responseCookies;  // after the merge took its spaces out
    Text cookies;
  } cases[] = {
      {"set-cookie names in any case", Server().Url("/cookies"), "c", false, "a=1;b=2;c=3",
       "a=1; b=2; c=3; z=9"},
      {"capital I in path and headers", Server().Url("/IDENTITY"), "INFO", false, "", "z=9"},
      {"never answers", Server().Url("/silent"), "", true, "", "z=9"},
      // What arrived is kept, and the caller can tell it was cut.
      {"closes in the body", Server().Url("/partial"), std::string(testing::kPartialSent, 'x'),
       true, "", "z=9"},
      {"nobody listens", "http://127.0.0.1:" + std::to_string(testing::DeadPort()) + "/", "", true,
       "", "z=9"},
  };
  for (const Fetcher& f : kFetchers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ": " + c.name);
      const Outcome o = f.fetch(Text(c.url));
      EXPECT_EQ(o.body, c.body);
      EXPECT_EQ(o.failed, c.failed);
      EXPECT_EQ(o.cookies, c.cookies);
      if (!c.failed) {
        EXPECT_EQ(o.responseCookies, c.responseCookies);
      }
      EXPECT_EQ(o.headers.view().find("SET-COOKIE"), std::string_view::npos);
      EXPECT_EQ(o.headers.view().find("set-cookie"), std::string_view::npos);
    }
  }
}

TEST(FetchersTest, SharedRules) { RunSharedTable(); }

TEST(FetchersTest, SharedRulesUnderATurkishLocale) {
  ScopedLocale turkish("tr_TR.UTF-8");
  if (!turkish.ok())
    GTEST_SKIP() << "no tr_TR.UTF-8 locale here (scripts/install-deps.sh makes it)";
  RunSharedTable();
}

// The page fetcher's own header rules under the Turkish locale: a later line of a name replaces
// an earlier one whatever the letter case ("I" included), "Location: " is found in any case, and
// the charset label a page names is read in any case.
TEST(FetchersTest, PageHeaderRulesUnderATurkishLocale) {
  ScopedLocale turkish("tr_TR.UTF-8");
  if (!turkish.ok())
    GTEST_SKIP() << "no tr_TR.UTF-8 locale here (scripts/install-deps.sh makes it)";
  LoopbackServer server([](const RecordedRequest& r) {
    if (r.target == "/moved") return MakeReply("302 Found", {"LOCATION: /IDENTITY"}, "");
    if (r.target == "/latin") {
      return MakeReply("200 OK", {}, "<meta charset=\"ISO-8859-1\">caf\xE9");
    }
    return MakeReply("200 OK", {}, "ok");
  });
  WinHttpFetch(Text(server.Url("/")), {.extraHeaders = Text("X-IDENT: 1\r\nx-ident: 2")});
  const RecordedRequest sent = server.requests().back();
  // Looked up by hand, to see the line that went out as written, its name's letter case too.
  std::vector<std::string> ident;
  for (const std::string& h : sent.headers) {
    if (h.rfind("X-IDENT", 0) == 0 || h.rfind("x-ident", 0) == 0) ident.push_back(h);
  }
  EXPECT_EQ(ident, std::vector<std::string>{"x-ident: 2"});

  Text location;
  WinHttpFetch(Text(server.Url("/moved")), {.disableRedirects = true, .location = &location});
  EXPECT_EQ(location, Text("/IDENTITY"));

  EXPECT_EQ(WinHttpFetch(Text(server.Url("/latin"))),
            Text("<meta charset=\"ISO-8859-1\">caf\xA8\xA6"));  // é in GBK
}

}  // namespace
}  // namespace gallery
