#pragma once

// A WinInetService that records what the raw fetcher asked of it and answers as the test says.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "web/wininet_service.h"

namespace gallery::testing {

class ScriptedWinInetService : public WinInetService {
 public:
  std::string failAt;  // "InternetOpen", "InternetConnect" or "HttpOpenRequest"
  std::string rawHeaders = "HTTP/1.1 200 OK\r\n\r\n";
  std::string body = "picture";

  Text agent, proxyName, host, verb, objectName, headers;
  bool hasProxyName = false;
  bool bypassGiven = false;
  int accessType = 0, port = 0;
  std::uint32_t flags = 0;
  Bytes sentBody;
  bool sent = false;
  std::vector<HttpHandle> closed;

  HttpHandle InternetOpen(const Text& a, int type, const Text* proxy, const Text* bypass) override {
    agent = a;
    accessType = type;
    hasProxyName = proxy != nullptr;
    if (proxy) proxyName = *proxy;
    bypassGiven = bypass != nullptr;
    return failAt == "InternetOpen" ? 0 : 1;
  }
  HttpHandle InternetConnect(HttpHandle, const Text& h, int p, int) override {
    host = h;
    port = p;
    return failAt == "InternetConnect" ? 0 : 2;
  }
  HttpHandle HttpOpenRequest(HttpHandle, const Text& v, const Text& object, const Text&,
                             std::uint32_t f) override {
    verb = v;
    objectName = object;
    flags = f;
    return failAt == "HttpOpenRequest" ? 0 : 3;
  }
  bool HttpSendRequest(HttpHandle, const Text& h, const Bytes& b) override {
    headers = h;
    sentBody = b;
    sent = true;
    return true;
  }
  bool InternetReadFile(HttpHandle, char* buffer, std::uint32_t size,
                        std::uint32_t* read) override {
    *read = static_cast<std::uint32_t>(std::min<std::size_t>(size, body.size() - offset_));
    std::memcpy(buffer, body.data() + offset_, *read);
    offset_ += *read;
    return true;
  }
  bool HttpQueryRawHeaders(HttpHandle, char* buffer, std::uint32_t* length) override {
    if (rawHeaders.size() + 1 > *length) return false;
    std::memcpy(buffer, rawHeaders.c_str(), rawHeaders.size() + 1);
    return true;
  }
  void InternetCloseHandle(HttpHandle handle) override { closed.push_back(handle); }

 private:
  std::size_t offset_ = 0;
};

}  // namespace gallery::testing
