// WinInetFetch against a scripted service: what it asks for, step by step.

#include <gtest/gtest.h>

#include "tests/web/scripted_wininet_service.h"
#include "web/wininet_fetch.h"

namespace gallery {
namespace {

using testing::ScriptedWinInetService;

// Http uses port 80 and https uses 443 unless the address names a port. Method 1 gives POST,
// method 2 gives HEAD, and any other value, 5 and -1 included, gives GET. The flags change from
// the plain http row only for https, supplied cookies and disabled redirects; the method never
// changes them.
TEST(WinInetScriptedTest, RequestPieces) {
  struct Case {
    const char* name;
    Text url;
    WinInetFetchOptions options;
    Text host;
    int port;
    Text objectName;
    std::uint32_t flags;
    Text verb;
  };
  // The cookies row only needs a pointer that outlives the array; the Text starts empty.
  Text cookies;
  const Case cases[] = {
      {"http", "http://h.example/p/1.jpg", {}, "h.example", 80, "/p/1.jpg", 0x80004010, "GET"},
      {"https", "https://h.example/p/1.jpg", {}, "h.example", 443, "/p/1.jpg", 0x80800010, "GET"},
      {"port", "http://h.example:8080/x", {}, "h.example", 8080, "/x", 0x80004010, "GET"},
      {"cookies supplied",
       "http://h.example/",
       {.cookies = &cookies},
       "h.example",
       80,
       "/",
       0x80084010,
       "GET"},
      {"no redirects",
       "http://h.example/",
       {.disableRedirects = true},
       "h.example",
       80,
       "/",
       0x80204010,
       "GET"},
      {"post", "http://h.example/", {.method = 1}, "h.example", 80, "/", 0x80004010, "POST"},
      {"head", "http://h.example/", {.method = 2}, "h.example", 80, "/", 0x80004010, "HEAD"},
      {"unknown method",
       "http://h.example/",
       {.method = 5},
       "h.example",
       80,
       "/",
       0x80004010,
       "GET"},
      {"negative method",
       "http://h.example/",
       {.method = -1},
       "h.example",
       80,
       "/",
       0x80004010,
       "GET"},
      // A page-supplied address of another scheme still goes over http to the host found after
      // its first "http://".
      {"file url",
       "file:///etc/passwd?u=http://pictures/",
       {},
       "pictures",
       80,
       "/",
       0x80004010,
       "GET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWinInetService service;
    // The scripted service answers every request with "picture", so each row also checks that the
    // body comes back as sent.
    EXPECT_EQ(WinInetFetch(service, c.url, c.options), Bytes(std::string("picture")));
    EXPECT_EQ(service.host, c.host);
    EXPECT_EQ(service.port, c.port);
    EXPECT_EQ(service.objectName, c.objectName);
    EXPECT_EQ(service.flags, c.flags);
    EXPECT_EQ(service.verb, c.verb);
    // The three handles the service hands out are closed highest first.
    EXPECT_EQ(service.closed, (std::vector<HttpHandle>{3, 2, 1}));
  }
}

TEST(WinInetScriptedTest, AgentAndHeaderBlock) {
  struct Case {
    const char* name;
    Text extra;
    Text agent;
    Text block;
  } cases[] = {
      {"defaults", "", kDefaultAgent,
       "Accept: */*\r\nReferer: http://h.example/a\r\nAccept-Language: zh-cn\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"agent line first", "User-Agent: X/2\r\nAccept: image/*", "X/2",
       "User-Agent: X/2\r\nAccept: image/*\r\nReferer: http://h.example/a\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"agent line alone", "User-Agent: X/2", "X/2",
       "User-Agent: X/2\r\nAccept: */*\r\nReferer: http://h.example/a\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      // The name is found ignoring case, but the cut needs the exact name, so the agent becomes
      // everything after the block's first colon.
      {"agent in lower case", "user-agent: x\r\nAccept: a", "x\r\nAccept: a",
       "user-agent: x\r\nAccept: a\r\nReferer: http://h.example/a\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
      {"accept search is exact in case", "accept: text/html", kDefaultAgent,
       "accept: text/html\r\nAccept: */*\r\nReferer: http://h.example/a\r\n"
       "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWinInetService service;
    Text extra = c.extra;
    WinInetFetch(service, "http://h.example/a", {.extraHeaders = &extra});
    EXPECT_EQ(service.agent, c.agent);
    EXPECT_EQ(service.headers, c.block);
    EXPECT_EQ(extra, c.block);  // completed in place
  }
}

// If postBytes is empty, postData is sent and written back into it. If postBytes is not empty, its
// bytes are sent as they are, zero byte included, and postData is ignored.
TEST(WinInetScriptedTest, BodiesProxyCookies) {
  ScriptedWinInetService post;
  Bytes postBytes;
  WinInetFetch(post, "http://h.example/",
               {.method = 1, .postData = Text("a=1"), .postBytes = &postBytes});
  EXPECT_EQ(post.sentBody, Bytes(std::string("a=1")));
  EXPECT_EQ(postBytes, Bytes(std::string("a=1")));

  ScriptedWinInetService bytes;
  Bytes given(std::string("\x01\x00\x02", 3));
  WinInetFetch(bytes, "http://h.example/",
               {.method = 1, .postData = Text("z"), .postBytes = &given});
  EXPECT_EQ(bytes.sentBody, given);

  // A GET sends no body even when postData is set.
  ScriptedWinInetService get;
  WinInetFetch(get, "http://h.example/", {.postData = Text("a=1")});
  EXPECT_TRUE(get.sentBody.empty());

  // An http address gets "http=" before the proxy name and a bypass list; https passes the name as
  // is; with no proxy the open is direct and has no proxy name.
  ScriptedWinInetService httpProxy;
  WinInetFetch(httpProxy, "http://h.example/", {.proxy = Text("p:3128")});
  EXPECT_EQ(httpProxy.accessType, kOpenTypeProxy);
  EXPECT_EQ(httpProxy.proxyName, Text("http=p:3128"));
  EXPECT_TRUE(httpProxy.bypassGiven);
  ScriptedWinInetService httpsProxy;
  WinInetFetch(httpsProxy, "https://h.example/", {.proxy = Text("p:3128")});
  EXPECT_EQ(httpsProxy.proxyName, Text("p:3128"));
  ScriptedWinInetService direct;
  WinInetFetch(direct, "http://h.example/", {});
  EXPECT_EQ(direct.accessType, kOpenTypeDirect);
  EXPECT_FALSE(direct.hasProxyName);

  // The caller's own Cookie line stays, and a second line from *cookies is appended. Set-Cookie
  // lines match in any case, and each value up to its first ";" is joined with ";". The merged
  // cookies list the response cookies first, then the old ones, joined with "; ". The lower-case
  // line is gone from the headers delivered to the caller.
  ScriptedWinInetService cookieLines;
  Text cookies = "a=1";
  Text extra = "Cookie: b=2";
  cookieLines.rawHeaders =
      "HTTP/1.1 200 OK\r\nset-cookie: sid=1; path=/\r\nSet-Cookie: t=2\r\n\r\n";
  Text responseCookies, responseHeaders;
  WinInetFetch(cookieLines, "http://h.example/",
               {.cookies = &cookies,
                .responseCookies = &responseCookies,
                .extraHeaders = &extra,
                .responseHeaders = &responseHeaders});
  EXPECT_NE(cookieLines.headers.view().find("Cookie: b=2\r\n"), std::string_view::npos);
  EXPECT_NE(cookieLines.headers.view().find("\r\nCookie: a=1"), std::string_view::npos);
  EXPECT_EQ(responseCookies, Text("sid=1;t=2"));  // the merge took its spaces out
  EXPECT_EQ(cookies, Text("sid=1; t=2; a=1"));
  EXPECT_EQ(responseHeaders.view().find("set-cookie"), std::string_view::npos);
}

// When any setup step fails, nothing is sent, the caller's block is not completed and the headers
// keep their sentinel.
TEST(WinInetScriptedTest, SetUpFailures) {
  for (const char* failAt : {"InternetOpen", "InternetConnect", "HttpOpenRequest"}) {
    SCOPED_TRACE(failAt);
    ScriptedWinInetService service;
    service.failAt = failAt;
    Text extra = "X: 1";
    Text headers = "before";
    EXPECT_TRUE(WinInetFetch(service, "http://h.example/",
                             {.extraHeaders = &extra, .responseHeaders = &headers})
                    .empty());
    EXPECT_FALSE(service.sent);
    EXPECT_EQ(extra, Text("X: 1"));
    EXPECT_EQ(headers, Text("before"));
  }
}

// When the header block is too big, responseHeaders gets 5000 spaces, while the body still arrives
// and is returned.
TEST(WinInetScriptedTest, HeaderBlockThatDoesNotFit) {
  ScriptedWinInetService service;
  service.rawHeaders = "HTTP/1.1 200 OK\r\nX: " + std::string(6000, 'a') + "\r\n\r\n";
  Text headers;
  EXPECT_EQ(WinInetFetch(service, "http://h.example/", {.responseHeaders = &headers}),
            Bytes(std::string("picture")));
  EXPECT_EQ(headers, Text(std::string(5000, ' ')));
}

}  // namespace
}  // namespace gallery
