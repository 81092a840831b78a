// The pieces every request is built from, with what a hostile page or caller could hand in:
// CR/LF, user information, IPv6 literals, encoded zero bytes.

#include "web/request_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallery {
namespace {

TEST(RequestPartsTest, SplitUrl) {
  struct Case {
    const char* name;
    std::string url;
    UrlSchemes schemes;
    bool ok;
    // scheme, secure, userInfo, host, port, namedPort, path, extra
    UrlPieces want;
  } cases[] = {
      {"plain",
       "http://h.example/p?x=1#f",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "/p", "?x=1#f"}},
      {"https default port",
       "HTTPS://h.example",
       UrlSchemes::kHttp,
       true,
       {"https", true, false, "h.example", 443, 0, "", ""}},
      {"default port written",
       "http://h.example:80/",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "/", ""}},
      {"query right after the host",
       "http://h.example?x=1",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "", "?x=1"}},
      {"port",
       "http://h.example:8080/x",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 8080, 8080, "/x", ""}},
      // User name and password are read and dropped: they never reach the request.
      {"userinfo dropped",
       "http://ann:secret@h.example/x",
       UrlSchemes::kHttp,
       true,
       {"http", false, true, "h.example", 80, 0, "/x", ""}},
      {"userinfo that hides the host",
       "http://good.example@evil.example/",
       UrlSchemes::kHttp,
       true,
       {"http", false, true, "evil.example", 80, 0, "/", ""}},
      {"ipv6 literal",
       "http://[::1]:8080/x",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "[::1]", 8080, 8080, "/x", ""}},
      {"dot segments kept",
       "http://h.example/a/../b",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "/a/../b", ""}},
      {"encoded zero stays encoded",
       "http://h.example/a%00b",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "/a%00b", ""}},
      {"space let through",
       "http://h.example/a b",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "h.example", 80, 0, "/a b", ""}},
      // libcurl reads a third slash as part of the separator, as browsers do: the host is "x".
      {"three slashes",
       "http:///x",
       UrlSchemes::kHttp,
       true,
       {"http", false, false, "x", 80, 0, "/", ""}},
      {"socks proxy",
       "socks5h://127.0.0.1:1080",
       UrlSchemes::kAny,
       true,
       {"socks5h", false, false, "127.0.0.1", 1080, 1080, "", ""}},
      {"zero byte",
       std::string("http://h.example/\0http://evil.example/", 38),
       UrlSchemes::kHttp,
       false,
       {}},
      {"line break", "http://h.example/a\r\nEvil: 1", UrlSchemes::kHttp, false, {}},
      {"not http", "file:///etc/passwd", UrlSchemes::kHttp, false, {}},
      {"ftp", "ftp://h.example/x", UrlSchemes::kHttp, false, {}},
      {"socks where http is asked", "socks5h://127.0.0.1:1080", UrlSchemes::kHttp, false, {}},
      {"bad port", "http://h.example:99999/", UrlSchemes::kHttp, false, {}},
      {"no host", "http://:80/x", UrlSchemes::kHttp, false, {}},
      {"empty", "", UrlSchemes::kHttp, false, {}},
      {"no scheme where one is needed", "h.example/x", UrlSchemes::kHttp, false, {}},
      // libcurl's own default would be https; the picture fetcher's rule is http.
      {"no scheme read as http",
       "h.example:8080/x?y",
       UrlSchemes::kHttpOrNone,
       true,
       {"http", false, false, "h.example", 8080, 8080, "/x", "?y"}},
      {"no scheme, host alone",
       "h.example",
       UrlSchemes::kHttpOrNone,
       true,
       {"http", false, false, "h.example", 80, 0, "", ""}},
      {"no scheme, a name beginning with https",
       "httpsfoo.example/x",
       UrlSchemes::kHttpOrNone,
       true,
       {"http", false, false, "httpsfoo.example", 80, 0, "/x", ""}},
      {"https named where none is needed",
       "hTTps://h.example/x",
       UrlSchemes::kHttpOrNone,
       true,
       {"https", true, false, "h.example", 443, 0, "/x", ""}},
      {"ftp where none is needed", "ftp://h.example/x", UrlSchemes::kHttpOrNone, false, {}},
      {"port 0", "http://h.example:0/x", UrlSchemes::kHttpOrNone, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UrlPieces got;
    ASSERT_EQ(SplitUrl(c.url, &got, c.schemes), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(got.scheme, c.want.scheme);
    EXPECT_EQ(got.secure, c.want.secure);
    EXPECT_EQ(got.userInfo, c.want.userInfo);
    EXPECT_EQ(got.host, c.want.host);
    EXPECT_EQ(got.port, c.want.port);
    EXPECT_EQ(got.namedPort, c.want.namedPort);
    EXPECT_EQ(got.path, c.want.path);
    EXPECT_EQ(got.extra, c.want.extra);
  }
}

TEST(RequestPartsTest, EncodeControlBytes) {
  EXPECT_EQ(EncodeControlBytes("/a\r\nb\t\x7F"), "/a%0D%0Ab%09%7F");
  EXPECT_EQ(EncodeControlBytes(std::string("a\0b", 3)), "a%00b");
  EXPECT_EQ(EncodeControlBytes("/a b/\xD6\xD0%41"), "/a b/\xD6\xD0%41");  // only controls
}

TEST(RequestPartsTest, ComposeUrl) {
  struct Case {
    const char* name;
    bool secure;
    std::string host;
    int port;
    std::string objectName;
    const char* want;  // nullptr: refused
  } cases[] = {
      {"plain", false, "h.example", 80, "/p?x=1", "http://h.example:80/p?x=1"},
      {"https", true, "h.example", 443, "/", "https://h.example:443/"},
      {"fragment never sent", false, "h", 80, "/a#frag", "http://h:80/a"},
      {"line break encoded", false, "h", 80, "/a\r\nEvil: 1", "http://h:80/a%0D%0AEvil:%201"},
      {"zero byte encoded", false, "h", 80, std::string("/a\0b", 4), "http://h:80/a%00b"},
      {"high bytes encoded", false, "h", 80, "/\xD6\xD0", "http://h:80/%D6%D0"},
      {"encoded zero kept as written", false, "h", 80, "/a%00b", "http://h:80/a%00b"},
      {"ipv6 literal", false, "[::1]", 8080, "/x", "http://[::1]:8080/x"},
      {"not a path", false, "h", 80, "x", nullptr},
      {"empty object", false, "h", 80, "", nullptr},
      {"userinfo smuggled in the host", false, "a@evil.example", 80, "/", nullptr},
      {"path smuggled in the host", false, "h/evil", 80, "/", nullptr},
      {"line break in the host", false, "h\r\nEvil: 1", 80, "/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string url = "untouched";
    ASSERT_EQ(ComposeUrl(c.secure, c.host, c.port, c.objectName, &url), c.want != nullptr);
    if (c.want) {
      EXPECT_EQ(url, c.want);
    }
  }
}

TEST(RequestPartsTest, HostCookieLines) {
  struct Case {
    const char* name;
    std::string url;
    std::string cookies;
    std::vector<std::string> want;
  } cases[] = {
      {"two cookies",
       "http://h.example/x",
       "a=1; b=2",
       {"h.example\tFALSE\t/\tFALSE\t0\ta\t1", "h.example\tFALSE\t/\tFALSE\t0\tb\t2"}},
      {"ipv6 host without brackets",
       "http://[::1]:8080/",
       "a=1",
       {"::1\tFALSE\t/\tFALSE\t0\ta\t1"}},
      {"userinfo does not name the host",
       "http://good.example@evil.example/",
       "a=1",
       {"evil.example\tFALSE\t/\tFALSE\t0\ta\t1"}},
      // A tab or a line break would start another field or another cookie line.
      {"tab left out", "http://h/", "a=1\tb; c=3", {"h\tFALSE\t/\tFALSE\t0\tc\t3"}},
      {"line break left out", "http://h/", "a=1\r\nSet: x; c=3", {"h\tFALSE\t/\tFALSE\t0\tc\t3"}},
      {"empty pieces skipped", "http://h/", ";; a ; ", {"h\tFALSE\t/\tFALSE\t0\ta\t"}},
      {"no cookies", "http://h/", "", {}},
      {"not a url", "nonsense", "a=1", {}},
      {"not http", "ftp://h/", "a=1", {}},
      {"zero byte before another host", std::string("http://h/\0http://evil/", 22), "a=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HostCookieLines(c.url, c.cookies), c.want);
  }
}

TEST(RequestPartsTest, ProxyFor) {
  struct Case {
    const char* name;
    std::string list;
    bool secure;
    std::string want;
  } cases[] = {
      {"one for every scheme", "p:3128", false, "p:3128"},
      {"scheme entry wins", "q:1 http=p:3128", false, "p:3128"},
      {"other scheme's entry skipped", "http=p:3128", true, ""},
      {"https entry", "http=a:1;https=b:2", true, "b:2"},
      {"first plain entry", "a:1;b:2", false, "a:1"},
      {"empty", "", false, ""},
      {"separators only", " ;; ", false, ""},
      {"fetcher's http notation", "http=p:3128", false, "p:3128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProxyFor(c.list, c.secure), c.want);
  }
  EXPECT_EQ(FetcherProxy("p:3128", false), "p:3128");
  EXPECT_EQ(FetcherProxy("p:3128", true), "p:3128");
  EXPECT_EQ(FetcherProxy("", false), "");
}

}  // namespace
}  // namespace gallery
