#include "web/curl_transfer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ascii_case.h"
#include "web/cookie_bounds.h"
#include "web/curl_loop.h"
#include "web/curl_share.h"
#include "web/process_proxy.h"
#include "web/request_parts.h"

namespace gallery {
namespace {

template <typename T>
bool Set(CURL* easy, CURLoption option, T value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() > n && platform::AsciiStartsWithIgnoringCase(line, name) &&
           (line[n] == ':' || line[n] == ';');
  });
}

// libcurl reads "Name:" with nothing after it as "leave this header out", and sends a header
// with an empty value only when it is written "Name;".
std::string WireForm(const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || line.find_first_not_of(" \t", colon + 1) != std::string::npos)
    return line;
  return line.substr(0, colon) + ";";
}

}  // namespace

CurlTransfer::CurlTransfer(TransferRequest request) : request_(std::move(request)) {}

CurlTransfer::~CurlTransfer() {
  // libcurl's rule: an easy handle leaves its multi handle before either is cleaned up; the loop
  // takes it off and stops calling back into this object before Remove returns.
  internal::RemoveFromLoop(this);
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

bool CurlTransfer::Start() {
  easy_ = curl_easy_init();
  cancel_ = CurrentCancelFlag();
  added_ = true;
  if (!easy_ || !Configure() || !internal::AddToLoop(this)) {
    added_ = false;
    Finish(CURLE_FAILED_INIT);  // every wait after this returns at once
    return false;
  }
  return true;
}

bool CurlTransfer::Configure() {
  const TransferRequest& r = request_;
  const bool secure = r.url.rfind("https:", 0) == 0;
  // libcurl reads a zero limit as "none": a request without limits is not made.
  bool ok = r.connectTimeout.count() > 0 && r.stallTimeout.count() > 0 &&
            Set(easy_, CURLOPT_URL, r.url.c_str()) &&
            // The path goes out as the caller wrote it, dot segments included.
            Set(easy_, CURLOPT_PATH_AS_IS, 1L) && Set(easy_, CURLOPT_PROTOCOLS_STR, "http,https") &&
            // Like the Windows services: never from https down to http; up from http is fine.
            Set(easy_, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") &&
            Set(easy_, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L) &&
            Set(easy_, CURLOPT_MAXREDIRS, kMaxRedirects) &&
            // HTTP/2 where TLS lets the server offer it, waiting for a connection that can carry
            // several requests at once rather than opening one per request.
            Set(easy_, CURLOPT_HTTP_VERSION,
                static_cast<long>(secure ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1)) &&
            Set(easy_, CURLOPT_PIPEWAIT, secure ? 1L : 0L) && Set(easy_, CURLOPT_NOSIGNAL, 1L) &&
            Set(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count())) &&
            ApplyProxy(easy_, r.proxy) && Set(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  const std::string caFile = r.caFile.empty() ? CaFileForTesting() : r.caFile;
  if (ok && !caFile.empty()) ok = Set(easy_, CURLOPT_CAINFO, caFile.c_str());  // libcurl copies it
  // A pooled connection idle for too long is closed, not reused.
  if (ok) ok = Set(easy_, CURLOPT_MAXAGE_CONN, kMaxIdleSeconds);
  if (ok && !r.proxyUser.empty()) {
    ok = Set(easy_, CURLOPT_PROXYUSERNAME, r.proxyUser.c_str()) &&
         Set(easy_, CURLOPT_PROXYPASSWORD, r.proxyPassword.c_str()) &&
         Set(easy_, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
  }
  if (ok && !r.user.empty()) {
    ok = Set(easy_, CURLOPT_USERNAME, r.user.c_str()) &&
         Set(easy_, CURLOPT_PASSWORD, r.password.c_str()) &&
         Set(easy_, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
  }
  return ok && ConfigureCookies() && ConfigureMethod() && ConfigureHeaders() &&
         Set(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader) &&
         Set(easy_, CURLOPT_HEADERDATA, this) &&
         Set(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody) &&
         Set(easy_, CURLOPT_WRITEDATA, this);
}

bool CurlTransfer::ConfigureCookies() {
  const TransferRequest& r = request_;
  CURLSH* share = ProcessCurlShare();
  if (r.sharedCookieStore) {
    // The store is asked for, so a missing one fails the request instead of going without.
    return share && Set(easy_, CURLOPT_SHARE, share) &&
           Set(easy_, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  }
  // The process's DNS answers and TLS sessions, with its cookies left alone (cookie engine off).
  // A request with a cookie store of its own goes without: on a share, the store would be the
  // share's.
  if (!r.requestCookies) return !share || Set(easy_, CURLOPT_SHARE, share);
  if (!Set(easy_, CURLOPT_COOKIEFILE, "")) return false;
  for (const std::string& line : HostCookieLines(r.url, r.hostCookies)) {
    if (!Set(easy_, CURLOPT_COOKIELIST, line.c_str())) return false;
  }
  return true;
}

bool CurlTransfer::ConfigureMethod() {
  const TransferRequest& r = request_;
  if (r.verb == "PUT") {
    // libcurl's own PUT (not a renamed request), so that a 303 turns it into a GET; the body is
    // read back from the start when a 307 or 308 sends it again.
    return Set(easy_, CURLOPT_UPLOAD, 1L) && Set(easy_, CURLOPT_READFUNCTION, &OnRead) &&
           Set(easy_, CURLOPT_READDATA, this) && Set(easy_, CURLOPT_SEEKFUNCTION, &OnSeek) &&
           Set(easy_, CURLOPT_SEEKDATA, this) &&
           Set(easy_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }
  bool ok = true;
  if (r.verb == "HEAD") {
    ok = Set(easy_, CURLOPT_NOBODY, 1L);
  } else if (r.verb != "POST") {
    ok = Set(easy_, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  }
  if (ok && (r.hasBody || r.verb == "POST")) {
    ok = Set(easy_, CURLOPT_POSTFIELDS, r.body.data()) &&
         Set(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    if (ok && r.verb == "HEAD") ok = Set(easy_, CURLOPT_CUSTOMREQUEST, "HEAD");
  }
  return ok;
}

bool CurlTransfer::ConfigureHeaders() {
  const TransferRequest& r = request_;
  std::vector<std::string> lines;
  for (const std::string& line : r.headerLines) lines.push_back(WireForm(line));
  // libcurl adds lines of its own unless told otherwise: the caller's set is the whole set.
  if (!HasHeader(r.headerLines, "Accept")) lines.emplace_back("Accept:");
  lines.emplace_back("Expect:");
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(headers_, line.c_str());
    if (!grown) return false;
    headers_ = grown;
  }
  if (!r.userAgent.empty() && !HasHeader(r.headerLines, "User-Agent") &&
      !Set(easy_, CURLOPT_USERAGENT, r.userAgent.c_str())) {
    return false;
  }
  return Set(easy_, CURLOPT_HTTPHEADER, headers_);
}

template <typename Done>
bool CurlTransfer::Drive(Done done) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done() || finished_; });
  return done();
}

// Runs on the loop thread, with the easy handle off the multi handle already.
void CurlTransfer::Finish(CURLcode result) {
  // Before the owner hears of the end, the store drops what the responses' cookies put past its
  // bounds. Only this thread writes the blocks.
  if (request_.sharedCookieStore) BoundSharedCookies(request_.url, followedBlocks_ + block_);
  // The last complete response is the final one unless libcurl went on to follow it (its
  // redirect count then equals the number of complete responses) or wanted to and was past its
  // limit.
  long redirects = 0;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blockDone_ && finalBlock_.empty() && completeBlocks_ > redirects &&
        result != CURLE_TOO_MANY_REDIRECTS) {
      MarkFinal();
    }
    finished_ = true;
    result_ = result;
  }
  changed_.notify_all();
}

std::optional<CURLcode> CurlTransfer::Check(std::chrono::steady_clock::time_point now) {
  if (cancel_ && cancel_->load()) return CURLE_ABORTED_BY_CALLBACK;
  if (!connected_) {
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (pretransfer == 0) return std::nullopt;  // queued, or still connecting
    lastByte_ = now;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connected_ = true;
    }
    changed_.notify_all();
  }
  if (now - lastByte_ > request_.stallTimeout) return CURLE_OPERATION_TIMEDOUT;
  return std::nullopt;
}

bool CurlTransfer::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_ && result_ != CURLE_OK;
}

std::string CurlTransfer::headerBlock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finalBlock_;
}

std::string CurlTransfer::redirectBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return followedBlocks_;
}

bool CurlTransfer::WaitUntilSent() {
  return Drive(
      [this] { return connected_ || !block_.empty() || (finished_ && result_ == CURLE_OK); });
}

bool CurlTransfer::WaitForResponse() {
  return Drive([this] { return !finalBlock_.empty(); });
}

std::size_t CurlTransfer::WaitForBody() {
  Drive([this] { return pending_.size() > pendingStart_; });
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size() - pendingStart_;
}

std::size_t CurlTransfer::TakeBody(char* buffer, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t n = std::min(size, pending_.size() - pendingStart_);
  std::memcpy(buffer, pending_.data() + pendingStart_, n);
  pendingStart_ += n;
  if (pendingStart_ == pending_.size()) {
    pending_.clear();
    pendingStart_ = 0;
  }
  return n;
}

// The callbacks run inside libcurl's C frames, which no C++ exception may cross: any failure,
// an allocation's included, becomes a short count, and libcurl ends the transfer with an error.
std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  try {
    return static_cast<CurlTransfer*>(self)->HeaderLine(std::string(data, size * count))
               ? size * count
               : 0;
  } catch (...) {
    return 0;
  }
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  try {
    return static_cast<CurlTransfer*>(self)->BodyBytes(data, size * count) ? size * count : 0;
  } catch (...) {
    return 0;
  }
}

std::size_t CurlTransfer::OnRead(char* buffer, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const std::string& body = t->request_.body;
  const std::size_t n = std::min(size * count, body.size() - t->uploaded_);
  std::memcpy(buffer, body.data() + t->uploaded_, n);
  t->uploaded_ += n;
  if (n > 0) t->lastByte_ = std::chrono::steady_clock::now();
  return n;
}

int CurlTransfer::OnSeek(void* self, curl_off_t offset, int origin) {
  auto* t = static_cast<CurlTransfer*>(self);
  if (origin != SEEK_SET || offset < 0 ||
      static_cast<std::size_t>(offset) > t->request_.body.size()) {
    return CURL_SEEKFUNC_FAIL;
  }
  t->uploaded_ = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

bool CurlTransfer::HeaderLine(std::string line) {
  lastByte_ = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  headerBytes_ += line.size();
  if (headerBytes_ > kMaxHeaderBytes) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // HTTP/2 has no minor version and no reason phrase ("HTTP/2 200 "); the status line keeps the
  // "HTTP/x.y CODE" form that callers read the status from, by position.
  if (line.rfind("HTTP/2 ", 0) == 0) {
    line = "HTTP/2.0 " + line.substr(7);
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  if (line.rfind("HTTP/", 0) == 0) {  // a new response begins
    // One that came after a complete response means libcurl followed that one.
    if (blockDone_) followedBlocks_ += block_;
    block_.clear();
    blockDone_ = false;
    const std::size_t space = line.find(' ');
    statusCode_ =
        space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
  }
  block_ += line + "\r\n";
  if (line.empty() && !(statusCode_ >= 100 && statusCode_ < 200)) {
    blockDone_ = true;
    ++completeBlocks_;
    changed_.notify_all();
  }
  return true;
}

bool CurlTransfer::BodyBytes(const char* data, std::size_t n) {
  lastByte_ = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // libcurl hands over the body only of a response it does not follow: this one is final.
  if (blockDone_ && finalBlock_.empty()) MarkFinal();
  // The bytes up to the limit are delivered, so a reader can tell a body that went beyond it.
  const std::size_t kept = std::min(n, request_.maxBodyBytes - bodyBytes_);
  bodyBytes_ += kept;
  pending_.append(data, kept);  // grows with what arrives, whatever length was announced
  changed_.notify_all();
  return kept == n;
}

}  // namespace gallery
