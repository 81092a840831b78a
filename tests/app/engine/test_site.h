#pragma once

// A gallery site on loopback for the album logic: list pages, album pages and pictures served
// from a table the test fills, with every request recorded. The picture server is the same
// server under "/pics/". A test can make answers slow, or make a path fail a number of times.

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/site.h"
#include "tools/loopback_server.h"

namespace gallery::testing {

class TestSite {
 public:
  TestSite() : server_([this](const RecordedRequest& r) { return Answer(r); }) {}

  // The site's addresses, for the engine's settings.
  [[nodiscard]] GallerySite Site() const {
    return {Text(server_.Url("")), {Text(server_.Url("/pics/"))}};
  }

  // The next requests for path get these replies, one each, before the table's answer again.
  void FailNext(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Reply& r : replies) faults_[path].push_back(std::move(r));
  }

  void Put(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = body;
  }

  // Every picture answer waits this long first, so picture downloads are in flight for a while.
  void SetPictureDelay(int ms) { pictureDelayMs_ = ms; }

  // Every answer of the table carries these header lines ("Cache-Control: max-age=60"); with
  // validators also an ETag made from its body, and a request whose If-None-Match names it is
  // answered 304 Not Modified.
  void SetCaching(std::vector<std::string> headers, bool validators) {
    std::lock_guard<std::mutex> lock(mutex_);
    cacheHeaders_ = std::move(headers);
    validators_ = validators;
  }
  // While down, every request's connection is closed unanswered: a site that cannot be reached.
  void SetDown(bool down) { down_ = down; }
  // The requests for target that asked whether a stored copy still holds.
  [[nodiscard]] int ConditionalCount(const std::string& target) const {
    int n = 0;
    for (const RecordedRequest& r : server_.requests()) {
      n += r.target == target && !r.Header("If-None-Match").empty();
    }
    return n;
  }

  // The address of picture `name` on the picture server.
  [[nodiscard]] std::string PictureUrl(const std::string& name) const {
    return server_.Url("/pics/" + name);
  }

  // A list page with links to the given album ids.
  static std::string ListPage(const std::vector<std::string>& ids) {
    std::string page = "<html><head><meta charset=\"gb2312\"></head><body><ul>\r\n";
    for (const std::string& id : ids) {
      page += "<li> <a href=\"/gexing/" + id + ".html\" title=\"\xCD\xB7\xCF\xF1\">x</a></li>\r\n";
    }
    return page + "</ul></body></html>";
  }

  // An album page with one image tag per address.
  static std::string AlbumPage(const std::vector<std::string>& addresses) {
    std::string page = "<html><body>\r\n";
    for (const std::string& a : addresses) page += "<p><img src=\"" + a + "\"/></p>\r\n";
    return page + "</body></html>";
  }

  // Album `id` with `count` pictures on the picture server named "<id>-<n>.jpg" (n from 1), each
  // served with the body "picture <id>-<n>"; foreign (a number) makes source `foreign` point
  // elsewhere.
  void PutAlbum(const std::string& id, int count, int foreign = 0) {
    std::vector<std::string> addresses;
    for (int n = 1; n <= count; ++n) {
      const std::string name = id + "-" + std::to_string(n) + ".jpg";
      addresses.push_back(n == foreign ? "http://elsewhere.invalid/" + name : PictureUrl(name));
      Put("/pics/" + name, "picture " + id + "-" + std::to_string(n));
    }
    Put("/gexing/" + id + ".html", AlbumPage(addresses));
  }

  [[nodiscard]] int RequestCount() const { return static_cast<int>(server_.requests().size()); }

  [[nodiscard]] std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const RecordedRequest& r : server_.requests()) targets.push_back(r.target);
    return targets;
  }
  // How many connections the requests so far came on.
  [[nodiscard]] int Connections() const {
    std::set<int> ids;
    for (const RecordedRequest& r : server_.requests()) ids.insert(r.connection);
    return static_cast<int>(ids.size());
  }
  [[nodiscard]] int Count(const std::string& target) const {
    int n = 0;
    for (const std::string& t : Targets()) n += t == target;
    return n;
  }

 private:
  Reply Answer(const RecordedRequest& r) {
    if (r.target.rfind("/pics/", 0) == 0 && pictureDelayMs_ > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pictureDelayMs_.load()));
    }
    if (down_) return Reply{};
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto fault = faults_.find(r.target); fault != faults_.end() && !fault->second.empty()) {
      Reply reply = std::move(fault->second.front());
      fault->second.pop_front();
      return reply;
    }
    const auto it = bodies_.find(r.target);
    if (it == bodies_.end()) return MakeReply("404 Not Found", {}, "missing");
    std::vector<std::string> headers = cacheHeaders_;
    if (validators_) {
      std::string tag = std::to_string(std::hash<std::string>{}(it->second));
      tag.insert(tag.begin(), '"');
      tag.push_back('"');
      if (r.Header("If-None-Match") == tag) return MakeReply("304 Not Modified", headers, "");
      headers.push_back("ETag: " + tag);
    }
    return MakeReply("200 OK", headers, it->second);
  }

  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, std::deque<Reply>> faults_;
  std::atomic<int> pictureDelayMs_{0};
  std::vector<std::string> cacheHeaders_;
  bool validators_ = false;
  std::atomic<bool> down_{false};
  LoopbackServer server_;
};

}  // namespace gallery::testing
