// gallery-demo-site: a stand-in for the gallery site and its picture server on 127.0.0.1. By
// default on the ports of the addresses the program was built with (GALLERY_SITE_ROOT,
// GALLERY_PICTURE_ROOT); --site-port and --picture-port choose others, 0 any free one. Once both
// listen it prints the line
//   gallery-demo-site: site http://127.0.0.1:PORT, pictures http://127.0.0.1:PORT/
// with the ports it got, and runs until it gets SIGINT or SIGTERM.
//
// Four album-list pages of 25 albums each (page 3 in UTF-8, the others in GBK declaring gb2312);
// album pages with 19 picture sources, of which some have a source off the picture server, fewer
// sources, or a PNG; pictures drawn on request.
//
// Usage: gallery-demo-site [--site-port N] [--picture-port M] [--log] [--slow-pictures]

#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "text/gbk_literal.h"
#include "tools/demo_pictures.h"
#include "tools/loopback_server.h"

namespace gallery {
namespace {

constexpr int kPages = 4;
constexpr int kAlbumsPerPage = 25;
constexpr int kFirstAlbum = 10001;

int PortOf(const std::string& root) {
  const std::size_t colon = root.rfind(':');
  return colon == std::string::npos ? 80 : std::atoi(root.c_str() + colon + 1);
}

// The picture server's address as album pages write it; set once its port is known.
std::string& PictureRoot() {
  static std::string root;
  return root;
}

struct Options {
  int sitePort = PortOf(GALLERY_SITE_ROOT);
  int picturePort = PortOf(GALLERY_PICTURE_ROOT);
  bool log = false;
  bool slowPictures = false;
  bool help = false;
};

constexpr char kUsage[] =
    "usage: gallery-demo-site [--site-port N] [--picture-port M] [--log] [--slow-pictures]\n";

bool ParsePort(const char* text, int& port) {
  const std::string_view s(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), port);
  return error == std::errc() && end == s.data() + s.size() && port >= 0 && port <= 65535;
}

// False, after a message on stderr, when the command line is not one this program takes.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--log") {
      options.log = true;
    } else if (arg == "--slow-pictures") {
      options.slowPictures = true;
    } else if ((arg == "--site-port" || arg == "--picture-port") && i + 1 < argc) {
      if (!ParsePort(argv[++i], arg == "--site-port" ? options.sitePort : options.picturePort)) {
        std::fprintf(stderr, "gallery-demo-site: %s wants a port from 0 to 65535, not \"%s\"\n",
                     arg.c_str(), argv[i]);
        return false;
      }
    } else {
      std::fputs(kUsage, stderr);
      return false;
    }
  }
  return true;
}

// Page N's HTML in UTF-8; converted to GBK unless it is the UTF-8 page.
std::string ListPageUtf8(int page, bool utf8) {
  std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                     std::string(utf8 ? "utf-8" : "gb2312") + "\" />\r\n<title>个性头像 第" +
                     std::to_string(page) + "页</title></head>\r\n<body><ul class=\"list\">\r\n";
  for (int i = 0; i < kAlbumsPerPage; ++i) {
    const int id = kFirstAlbum + (page - 1) * kAlbumsPerPage + i;
    html += "<li> <a href=\"/gexing/" + std::to_string(id) + ".html\" title=\"可爱头像 " +
            std::to_string(id) + "\">可爱头像 " + std::to_string(id) + "</a></li>\r\n";
  }
  return html + "</ul></body></html>\r\n";
}

// Albums ending in 8 hold every format the program shows.
bool MixedAlbum(int album) { return album % 10 == 8; }

std::string PictureName(int album, int n) {
  std::string extension = album % 10 == 9 && n == 4 ? "png" : "jpg";
  if (MixedAlbum(album)) extension = DemoMixedExtension(n);
  return std::to_string(album) + "-" + std::to_string(n) + "." + extension;
}

std::string AlbumPageUtf8(int album) {
  const int sources = album % 10 == 7 ? 10 : 19;
  std::string html = "<html><head><meta charset=\"gb2312\"><title>头像 " + std::to_string(album) +
                     "</title></head><body>\r\n<div class=\"pics\">\r\n";
  for (int n = 1; n <= sources; ++n) {
    const bool foreign = album % 10 == 3 && n == 6;
    const std::string address =
        (foreign ? std::string("http://elsewhere.example/") : PictureRoot()) +
        PictureName(album, n);
    html += "<p><img alt=\"头像\" src=\"" + address + "\"/></p>\r\n";
  }
  return html + "</div></body></html>\r\n";
}

// When the demo's pictures were published: months ago, so that a browser's cache (and the
// program's) takes them as fresh for a day, as it would a real site's old pictures.
constexpr char kPublished[] = "Thu, 01 Oct 2026 08:00:00 GMT";

// Answers as a static file server does: with an ETag and a Last-Modified, and 304 Not Modified
// to a request whose If-None-Match names the ETag it has.
Reply Validated(const RecordedRequest& r, std::vector<std::string> headers, std::string body) {
  std::string tag = std::to_string(std::hash<std::string>{}(body));
  tag.insert(tag.begin(), '"');
  tag.push_back('"');
  headers.push_back("ETag: " + tag);
  headers.push_back(std::string("Last-Modified: ") + kPublished);
  if (r.Header("If-None-Match") == tag) return MakeReply("304 Not Modified", headers, "");
  return MakeReply("200 OK", headers, body);
}

// Pages may change at any time: kept, but asked about before each use.
Reply Page(const RecordedRequest& r, const std::string& body, bool gbk) {
  return Validated(r, {"Content-Type: text/html", "Cache-Control: no-cache"},
                   gbk ? GbkLiteral(body).str() : body);
}

Reply SitePage(const RecordedRequest& r) {
  const std::string listRoot = "/gexingqqziyuan/touxiang/";
  if (r.target == listRoot) return Page(r, ListPageUtf8(1, false), true);
  for (int page = 2; page <= kPages; ++page) {
    if (r.target == listRoot + "index_" + std::to_string(page) + ".html") {
      return Page(r, ListPageUtf8(page, page == 3), page != 3);
    }
  }
  int album = 0;
  if (std::sscanf(r.target.c_str(), "/gexing/%d.html", &album) == 1 && album >= kFirstAlbum &&
      album < kFirstAlbum + kPages * kAlbumsPerPage) {
    return Page(r, AlbumPageUtf8(album), true);
  }
  return MakeReply("404 Not Found", {"Content-Type: text/html"}, "<html>not found</html>");
}

Reply Picture(const RecordedRequest& r) {
  int album = 0, n = 0;
  char extension[8] = {};
  if (std::sscanf(r.target.c_str(), "/%d-%d.%4s", &album, &n, extension) == 3 &&
      MixedAlbum(album)) {
    DemoFile file = DemoMixedPicture(album, n);
    return Validated(r, {"Content-Type: " + file.contentType}, std::move(file.bytes));
  }
  if (std::sscanf(r.target.c_str(), "/%d-%d.%3s", &album, &n, extension) == 3) {
    const bool png = std::string(extension) == "png";
    return Validated(r, {png ? "Content-Type: image/png" : "Content-Type: image/jpeg"},
                     png ? DemoPng(album, n) : DemoJpeg(album, n));
  }
  return MakeReply("404 Not Found", {}, "");
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
  using namespace gallery;
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.help) {  // asked for: on stdout, and no failure
    std::fputs(kUsage, stdout);
    return 0;
  }
  const auto logged = [options](const char* server, LoopbackServer::Handler handler) {
    return [options, server, handler](const RecordedRequest& r) {
      Reply reply = handler(r);
      if (options.slowPictures && std::string(server) == "pictures") {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      if (options.log) {
        std::printf("%s %s\n", server, r.target.c_str());
        std::fflush(stdout);
      }
      return reply;
    };
  };
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before the server threads start

  LoopbackServer pictures(logged("pictures", Picture), options.picturePort);
  PictureRoot() = pictures.Url("/");  // before the site can serve an album page
  LoopbackServer site(logged("site", SitePage), options.sitePort);
  for (const auto& [server, asked, option] :
       {std::tuple(&site, options.sitePort, "--site-port"),
        std::tuple(&pictures, options.picturePort, "--picture-port")}) {
    if (server->port() == 0) {
      std::fprintf(stderr,
                   "gallery-demo-site: port %d is taken on 127.0.0.1 (choose another with %s; 0 "
                   "picks a free one)\n",
                   asked, option);
      return 1;
    }
  }
  std::printf("gallery-demo-site: site %s, pictures %s\n", site.Url("").c_str(),
              pictures.Url("/").c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
