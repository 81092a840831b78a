// Where a redirect leads, as libcurl would follow it, and whether it stays under the given roots.

#include "web/address_prefix.h"

#include <gtest/gtest.h>

namespace gallery {
namespace {

// Relative locations resolve against the base's directory, and a scheme-relative one takes the
// base's scheme. The scheme and host are lower-cased, and port 80 is dropped. A location that
// cannot be parsed, such as an unclosed IPv6 bracket, gives an empty target.
TEST(RedirectTargetTest, ResolvesAsLibcurlFollows) {
  const std::string from = "http://p.example:8080/pics/a/1.jpg";
  struct Case {
    const char* location;
    const char* target;
  } cases[] = {
      {"2.jpg", "http://p.example:8080/pics/a/2.jpg"},
      {"../b/3.jpg?x=1", "http://p.example:8080/pics/b/3.jpg?x=1"},
      {"/elsewhere.jpg", "http://p.example:8080/elsewhere.jpg"},
      {"//q.example/4.jpg", "http://q.example/4.jpg"},
      {"HTTP://P.EXAMPLE:80/5.jpg", "http://p.example/5.jpg"},
      {"http://user:pw@p.example:8080/pics/6.jpg", "http://user:pw@p.example:8080/pics/6.jpg"},
      {"http://[::1/7.jpg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(RedirectTarget(from, c.location), c.target);
  }
}

// After resolving, a target must fall under a root. A changed port or host fails, as do added
// credentials, a root that is only a prefix of the host name, and a root that appears only inside
// the query.
TEST(RedirectTargetTest, AllowedOnlyUnderARoot) {
  const std::vector<std::string> roots = {"http://p.example:8080/pics/", "http://q.example/"};
  const std::string from = "http://p.example:8080/pics/1.jpg";
  struct Case {
    const char* location;
    bool allowed;
  } cases[] = {
      {"2.jpg", true},
      {"http://q.example/3.jpg", true},
      {"//Q.example/3.jpg", true},
      {"/other/4.jpg", false},
      {"http://p.example:8081/pics/5.jpg", false},
      {"http://localhost:8080/pics/6.jpg", false},
      {"http://u:p@p.example:8080/pics/7.jpg", false},
      {"http://q.example.evil/8.jpg", false},
      {"http://evil/?u=http://q.example/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(RedirectAllowed(from, c.location, roots), c.allowed);
  }
  // An empty root list allows any target.
  EXPECT_TRUE(RedirectAllowed(from, "http://anywhere/", {}));  // no roots: anything
}

}  // namespace
}  // namespace gallery
