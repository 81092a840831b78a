#include "web/library/url_helpers.h"

#include <gtest/gtest.h>

namespace gallery {
namespace {

TEST(UrlHostTest, Table) {
  struct Case {
    const char* url;
    bool keepPort;
    const char* want;
  } cases[] = {
      {"HTTP://Pics.Example:8080/A/b", false, "pics.example"},
      {"HTTP://Pics.Example:8080/A/b", true, "pics.example:8080"},
      {"pics.example", false, "pics.example"},
      {"https://h", false, "h"},
      {"http://", false, ""},
      {"", false, ""},
      // A URL without scheme takes the host after the first "http://" anywhere in it.
      {"a.example/r?to=http://b.example/x", false, "b.example"},
      {"http://h.example?x=1", false, "h.example?x=1"},
      {"https://H.example:8443/x", true, "h.example:8443"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url, c.keepPort), Text(c.want));
  }
}

TEST(UrlPortTest, Table) {
  struct Case {
    const char* url;
    int want;
  } cases[] = {
      {"http://h.example/", 80},
      {"https://h.example/", 443},
      {"h.example", 80},
      {"http://h.example:8080/x", 8080},
      {"HTTPS://h.example:8443", 8443},
      {"http://h.example:/x", 0},
      {"http://h.example:8x/", 8},
      {"", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPort(c.url), c.want);
  }
}

TEST(UrlPathTest, Table) {
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"http://h.example/a/B?c=1#f", "/a/B?c=1#f"},
      {"http://h.example", "/"},
      {"http://h.example:81", "/"},
      {"h.example/x", "/x"},
      {"http://h.example?x=1", "/"},
      // The one-letter host "h" is first found inside "http", so the path starts at "//".
      {"http://h/a", "//h/a"},
      {"HTTP://Pics.Example/Big/A.JPG", "/Big/A.JPG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlPath(c.url), Text(c.want));
  }
}

}  // namespace
}  // namespace gallery
