#pragma once

// A WinHttpService whose every answer is set by the test, recording what the fetcher asked of
// it. It reaches the failures a real service cannot produce here (no platform, a rejected option).

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "web/winhttp_service.h"

namespace gallery::testing {

class ScriptedWinHttpService : public WinHttpService {
 public:
  // The operation that fails, by name ("CheckPlatform", "Open", …); empty for none.
  std::string failAt;
  // What the response consists of.
  std::string rawHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
  std::vector<std::string> chunks = {"ok"};
  bool failReadAfterChunks = false;
  bool failHeaderQuery = false;

  // What the fetcher asked for.
  std::vector<std::string> calls;
  int accessType = 0;
  std::u16string proxyName, objectName, verb, headers;
  int port = 0;
  bool secure = false;
  int timeouts[4] = {};
  std::vector<std::pair<int, std::uint32_t>> options;
  std::vector<int> credentialTargets;
  std::vector<HttpHandle> closed;

  bool CheckPlatform() override { return Step("CheckPlatform"); }
  bool CrackUrl(std::u16string_view url, CrackedUrl* parts) override {
    if (!Step("CrackUrl")) return false;
    parts->scheme = url.substr(0, 5) == u"https" ? kSchemeHttps : kSchemeHttp;
    parts->host = u"h.example";
    parts->port = parts->scheme == kSchemeHttps ? 443 : 80;
    const std::size_t slash = url.find(u'/', url.find(u"//") + 2);
    const std::u16string_view tail = slash == url.npos ? u"" : url.substr(slash);
    const std::size_t q = tail.find(u'?');
    parts->path = tail.substr(0, q);
    parts->extraInfo = q == tail.npos ? u"" : tail.substr(q);
    return true;
  }
  HttpHandle Open(int type, std::u16string_view proxy) override {
    accessType = type;
    proxyName = proxy;
    return Step("Open") ? 1 : 0;
  }
  HttpHandle Connect(HttpHandle, std::u16string_view, int p) override {
    port = p;
    return Step("Connect") ? 2 : 0;
  }
  HttpHandle OpenRequest(HttpHandle, std::u16string_view v, std::u16string_view object,
                         bool s) override {
    verb = v;
    objectName = object;
    secure = s;
    return Step("OpenRequest") ? 3 : 0;
  }
  bool SetTimeouts(HttpHandle, int a, int b, int c, int d) override {
    timeouts[0] = a, timeouts[1] = b, timeouts[2] = c, timeouts[3] = d;
    return Step("SetTimeouts");
  }
  bool SetCredentials(HttpHandle, int target, int, std::u16string_view,
                      std::u16string_view) override {
    credentialTargets.push_back(target);
    return Step(target == kAuthTargetServer ? "SetServerCredentials" : "SetProxyCredentials");
  }
  bool SetOption(HttpHandle, int option, std::uint32_t value) override {
    options.emplace_back(option, value);
    return Step(value == kFeatureRedirects ? "SetRedirectOption" : "SetCookieOption");
  }
  bool AddRequestHeaders(HttpHandle, std::u16string_view block, std::uint32_t) override {
    headers = block;
    return Step("AddRequestHeaders");
  }
  bool SendRequest(HttpHandle, const Bytes&) override { return Step("SendRequest"); }
  bool ReceiveResponse(HttpHandle) override { return Step("ReceiveResponse"); }
  bool QueryDataAvailable(HttpHandle, std::uint32_t* available) override {
    const bool failNow = failReadAfterChunks && next_ == chunks.size();
    *available = failNow ? 1 : next_ < chunks.size() ? chunks[next_].size() : 0;
    return true;
  }
  bool ReadData(HttpHandle, char* buffer, std::uint32_t size, std::uint32_t* read) override {
    if (next_ >= chunks.size()) return false;
    const std::string& chunk = chunks[next_++];
    *read = static_cast<std::uint32_t>(std::min<std::size_t>(size, chunk.size()));
    std::copy(chunk.begin(), chunk.begin() + *read, buffer);
    return true;
  }
  bool QueryRawHeaders(HttpHandle, char16_t* buffer, std::uint32_t* length) override {
    if (failHeaderQuery) return false;
    std::u16string block = platform::GbkToUtf16(rawHeaders);
    block.push_back(u'\0');
    if (!buffer || *length < block.size() * 2) {
      *length = static_cast<std::uint32_t>(block.size() * 2);
      return false;
    }
    std::copy(block.begin(), block.end(), buffer);
    return true;
  }
  void CloseHandle(HttpHandle handle) override { closed.push_back(handle); }

 private:
  bool Step(const std::string& name) {
    calls.push_back(name);
    return name != failAt;
  }
  std::size_t next_ = 0;
};

}  // namespace gallery::testing
