#pragma once

// A gallery site for benchmarks on the loopback server: a list page of kListedAlbums albums, each
// album page with 18 picture sources, and every picture the same bytes. Plain or over TLS, on an
// instant loopback or a modelled link (tools/loopback_server.h).

#include <atomic>
#include <memory>
#include <string>

#include "app/engine/site.h"
#include "platform/thread_priority.h"
#include "tools/loopback_server.h"
#include "tools/test_ca.h"

namespace gallery::bench {

inline constexpr int kListedAlbums = 2000;

class BenchSite {
 public:
  BenchSite(std::string picture, const TlsIdentity* tls = nullptr, LinkModel link = {})
      : picture_(std::move(picture)) {
    LoopbackServer::Handler handler = [this](const RecordedRequest& r) { return Answer(r); };
    server_ = tls ? std::make_unique<LoopbackServer>(handler, *tls)
                  : std::make_unique<LoopbackServer>(handler);
    server_->SetLinkModel(link);
    list_ = "<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n";
    for (int id = 1; id <= kListedAlbums; ++id) {
      list_ +=
          "<li> <a href=\"/gexing/" + std::to_string(id) + ".html\" title=\"x\">x</a></li>\r\n";
    }
    list_ += "</ul></body></html>";
  }

  [[nodiscard]] GallerySite Site() const {
    return {Text(server_->Url("")), {Text(server_->Url("/pics/"))}};
  }
  // Requests answered so far.
  [[nodiscard]] int Requests() const { return requests_; }

 private:
  Reply Answer(const RecordedRequest& r) {
    // The server stands for a distant one: its work must not take the program's cores from it.
    thread_local const bool lowered = platform::LowerThisThread(15);
    (void)lowered;
    ++requests_;
    if (r.target == "/gexingqqziyuan/touxiang/") return MakeReply("200 OK", {}, list_);
    if (r.target.rfind("/gexing/", 0) == 0) {
      const std::string id = r.target.substr(8, r.target.size() - 8 - 5);
      std::string page = "<html><head><meta charset=\"gb2312\"></head><body>\r\n";
      for (int n = 1; n <= 18; ++n) {
        page += "<img src=\"" + server_->Url("/pics/" + id + "-" + std::to_string(n) + ".jpg") +
                "\"/>\r\n";
      }
      return MakeReply("200 OK", {}, page + "</body></html>");
    }
    return MakeReply("200 OK", {}, picture_);
  }

  std::string picture_;
  std::string list_;
  std::atomic<int> requests_{0};
  std::unique_ptr<LoopbackServer> server_;
};

}  // namespace gallery::bench
