// The memory a hostile list page leaves behind: a site whose first list page is 60 MB of album
// links (1.2 million ids), taken in as the program takes it in at start-up (the album engine's
// first list page, its first album and the drop-down). Prints the resident set size before, at
// its peak, and once the page has come or failed. The site runs in a child process, so its copy
// of the page is not counted.
//
// Usage: list_page_memory [MEGABYTES]   (default 60)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "app/engine/album_engine.h"
#include "app/engine/site.h"
#include "text/gbk_literal.h"
#include "tools/headless_controls.h"
#include "tools/loopback_server.h"
#include "tools/post_queue.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace {

// A list page of the site's own layout, grown to `bytes` with links to albums 1, 2, 3, ...
std::string HugeListPage(std::size_t bytes) {
  std::string page = "<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n";
  page.reserve(bytes + 128);
  for (int id = 1; page.size() < bytes; ++id) {
    page += "<li> <a href=\"/gexing/" + std::to_string(id) + ".html\" title=\"x\">x</a></li>\r\n";
  }
  return page + "</ul></body></html>";
}

// Serves the page until killed; writes its port to `portPipe` first.
[[noreturn]] void ServeSite(std::size_t bytes, int portPipe) {
  const std::string page = HugeListPage(bytes);
  gallery::LoopbackServer server([&page](const gallery::RecordedRequest& r) {
    if (r.target == "/gexingqqziyuan/touxiang/") return gallery::MakeReply("200 OK", {}, page);
    return gallery::MakeReply("200 OK", {}, "<html><body>no pictures</body></html>");
  });
  const int port = server.port();
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  for (;;) pause();
}

long ResidentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60;
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const pid_t site = fork();
  if (site == 0) ServeSite(megabytes << 20, fds[1]);
  int port = 0;
  if (site < 0 || read(fds[0], &port, sizeof port) != sizeof port || port == 0) return 1;

  const gallery::CurlGlobal curl;
  gallery::InitCurlShare();
  const std::string root = "http://127.0.0.1:" + std::to_string(port);
  const long before = ResidentKb("VmRSS:");
  gallery::HeadlessControls controls;
  long after = 0;
  {
    gallery::PostQueue queue;
    gallery::EngineSettings settings;
    settings.site = {gallery::Text(root), {gallery::Text(root + "/pics/")}};
    settings.retry.delays = {};
    gallery::BackgroundWork work(queue.Poster());
    gallery::AlbumEngine engine(controls, settings, work);
    engine.HandleWindowCreated();
    const gallery::Text opening = gallery::GbkLiteral("正在打开相册列表…");
    (void)queue.RunUntil([&] { return controls.Status() != opening; }, std::chrono::seconds(60));
    after = ResidentKb("VmRSS:");
  }
  std::printf(
      "list page %zu MB: %zu ids in the drop-down; RSS before %.1f MB, peak %.1f MB, "
      "after %.1f MB\n",
      megabytes, controls.ComboItems().size(), before / 1024.0, ResidentKb("VmHWM:") / 1024.0,
      after / 1024.0);
  kill(site, SIGKILL);
  waitpid(site, nullptr, 0);
  return 0;
}
