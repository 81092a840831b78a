// What the album logic takes out of album pages, without a site.

#include "app/engine/page_extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gallery {
namespace {

// Whether source 2 of an album page is taken for box 2.
TEST(AlbumPicturesTest, OnlyAddressesBeginningWithThePictureRootAreOnTheServer) {
  struct Case {
    const char* name;
    std::string root;
    std::string address;
    bool onServer;
  } cases[] = {
      {"at the start", "http://p.example:81/", "http://p.example:81/a/2.jpg", true},
      {"root in the query of another host", "http://p.example:81/",
       "http://127.0.0.2:81/steal?u=http://p.example:81/2.jpg", false},
      {"root in the path of another host", "http://p.example:81/",
       "http://q.example/http://p.example:81/2.jpg", false},
      {"root after a leading space", "http://p.example:81/", " http://p.example:81/2.jpg", false},
      {"another port", "http://p.example:81/", "http://p.example:811/2.jpg", false},
      {"the host continues", "http://p.example/", "http://p.example.q.example/2.jpg", false},
      {"the https form of an http root", "http://p.example/", "https://p.example/2.jpg", false},
      // Letter case stays significant, as the roots are written in lower case.
      {"scheme in capitals", "http://p.example/", "HTTP://p.example/2.jpg", false},
      {"another host named in the query", "http://p.example/",
       "http://p.example/2.jpg?next=http://127.0.0.2/", true},
      // A root given without its "/" still has to end the host.
      {"root without slash, path follows", "http://p.example", "http://p.example/2.jpg", true},
      {"root without slash, host continues", "http://p.example", "http://p.example.q/2.jpg", false},
      {"root without slash, port follows", "http://p.example", "http://p.example:9/2.jpg", false},
      {"empty root", "", "http://p.example/2.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page =
        "<img src=\"" + c.root + "1.jpg\"/>\r\n<img src=\"" + c.address + "\"/>\r\n";
    const std::vector<BoxPicture> got = AlbumPictures(Text(page), {Text(c.root)}, false);
    ASSERT_EQ(got.size(), c.onServer ? 1u : 0u);
    if (c.onServer) {
      EXPECT_EQ(got[0].box.number(), 2);
      EXPECT_EQ(got[0].address, Text(c.address));
    }
  }
}

}  // namespace
}  // namespace gallery
