// A 20 KiB picture through WinInetFetch and a 100 KiB page through WinHttpFetch, each from a
// loopback server, beside bare libcurl (a new easy handle per request, same URL, body collected
// into a string) in the same run. The server is a minimal HTTP/1.1 responder on 127.0.0.1.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery::bench {
namespace {

// Serves `body` to every request, one connection at a time, closing after each reply.
class BodyServer {
 public:
  explicit BodyServer(std::string body) : body_(std::move(body)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }
  ~BodyServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void Loop() {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                             "\r\nConnection: close\r\n\r\n";
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      char buffer[8192];
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string reply = head + body_;
      ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_WR);
      while (::recv(c, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(c);
    }
  }

  std::string body_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BareCurl(benchmark::State& state, const std::string& url) {
  for (auto _ : state) {
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    benchmark::DoNotOptimize(body);
  }
}

BodyServer& PictureServer() {
  static BodyServer server(std::string(20 * 1024, '\xAB'));
  return server;
}

BodyServer& PageServer() {
  static BodyServer server = [] {
    std::string page = "<html><head><meta charset=\"gb2312\"></head><body>";
    while (page.size() < 100 * 1024)
      page += "<li><a href=\"/gexing/1.html\">\xCD\xB7\xCF\xF1</a></li>\r\n";
    page.resize(100 * 1024);
    return BodyServer(page);
  }();
  return server;
}

void BM_WinInetFetchPicture(benchmark::State& state) {
  const Text url(PictureServer().Url("/p.jpg"));
  for (auto _ : state) benchmark::DoNotOptimize(WinInetFetch(url));
}

void BM_PictureBaselineCurl(benchmark::State& state) {
  BareCurl(state, PictureServer().Url("/p.jpg"));
}

void BM_WinHttpFetchPage(benchmark::State& state) {
  const Text url(PageServer().Url("/list.html"));
  for (auto _ : state) benchmark::DoNotOptimize(WinHttpFetch(url));
}

void BM_PageBaselineCurl(benchmark::State& state) {
  BareCurl(state, PageServer().Url("/list.html"));
}

BENCHMARK(BM_WinInetFetchPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureBaselineCurl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WinHttpFetchPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageBaselineCurl)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gallery::bench

BENCHMARK_MAIN();
