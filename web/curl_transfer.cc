#include "web/curl_transfer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/event_pump.h"
#include "web/curl_global.h"
#include "web/curl_share.h"

namespace gallery {
namespace {

constexpr long kPollMilliseconds = 20;

bool IsRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

bool HasHeader(const std::vector<std::string>& lines, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() >= n && strncasecmp(line.c_str(), name, n) == 0;
  });
}

}  // namespace

CurlTransfer::CurlTransfer(TransferRequest request) : request_(std::move(request)) {
  EnsureCurlInitialized();
}

CurlTransfer::~CurlTransfer() {
  // libcurl's rule: an easy handle leaves its multi handle before either is cleaned up.
  if (added_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

bool CurlTransfer::Start() {
  easy_ = curl_easy_init();
  // A multi handle from the process's pool: it may hold an open connection to the host.
  lentMulti_.emplace(OriginOf(request_.url));
  multi_ = lentMulti_->get();
  if (!easy_ || !multi_ || !Configure()) return false;
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return false;
  added_ = true;
  Touch();
  started_ = lastActivity_;
  return true;
}

bool CurlTransfer::Configure() {
  const TransferRequest& r = request_;
  bool ok = curl_easy_setopt(easy_, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count()));
  // An empty proxy text disables proxies, the environment's included.
  curl_easy_setopt(easy_, CURLOPT_PROXY, r.proxy.c_str());
  curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!r.proxyUser.empty()) {
    curl_easy_setopt(easy_, CURLOPT_PROXYUSERNAME, r.proxyUser.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROXYPASSWORD, r.proxyPassword.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
  }
  if (!r.user.empty()) {
    curl_easy_setopt(easy_, CURLOPT_USERNAME, r.user.c_str());
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, r.password.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  }
  // DNS answers and TLS sessions come from the process's share; its cookies only with the
  // cookie engine on. A pooled connection idle for too long is closed, not reused.
  curl_easy_setopt(easy_, CURLOPT_SHARE, ProcessCurlShare());
  curl_easy_setopt(easy_, CURLOPT_MAXAGE_CONN, kMaxIdleSeconds);
  if (r.sharedCookieStore) {
    curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  }
  if (const std::string ca = CaFileForTesting(); !ca.empty()) {
    curl_easy_setopt(easy_, CURLOPT_CAINFO, ca.c_str());  // libcurl copies the text
  }
  if (r.verb == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else if (r.verb != "POST") {
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  }
  if (r.hasBody || r.verb == "POST") {
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    if (r.verb == "HEAD") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, "HEAD");
  }
  for (const std::string& line : r.headerLines)
    headers_ = curl_slist_append(headers_, line.c_str());
  // libcurl adds lines of its own unless told otherwise: the caller's set is the whole set.
  if (!HasHeader(r.headerLines, "Accept:")) headers_ = curl_slist_append(headers_, "Accept:");
  headers_ = curl_slist_append(headers_, "Expect:");
  if (!r.userAgent.empty() && !HasHeader(r.headerLines, "User-Agent:")) {
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, r.userAgent.c_str());
  }
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  return ok;
}

template <typename Done>
bool CurlTransfer::Drive(Done done) {
  while (true) {
    // Checked before anything else, so a body that keeps trickling in still meets the limits.
    if (!finished_ && TimedOut()) Finish(CURLE_OPERATION_TIMEDOUT);
    if (done() || finished_) break;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg == CURLMSG_DONE) Finish(msg->data.result);
    }
    if (done() || finished_) break;
    if (!anyActivity_ && Connected()) {
      anyActivity_ = true;  // from here on only the stall limit applies
      Touch();
    }
    curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    // A window thread waiting here still repaints and can be closed; no input is handled.
    platform::PumpPendingNonInputEvents();
  }
  return done();
}

bool CurlTransfer::TimedOut() const {
  const auto now = std::chrono::steady_clock::now();
  const auto quietLimit =
      anyActivity_ ? request_.stallTimeout : request_.connectTimeout + request_.stallTimeout;
  const auto totalLimit =
      request_.connectTimeout + request_.stallTimeout * request_.totalStallLimits;
  return now - lastActivity_ > quietLimit || now - started_ > totalLimit;
}

void CurlTransfer::Finish(CURLcode result) {
  finished_ = true;
  result_ = result;
  if (added_) curl_multi_remove_handle(multi_, easy_);
  added_ = false;
}

bool CurlTransfer::Connected() const {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return pretransfer > 0;
}

bool CurlTransfer::WaitUntilSent() {
  return Drive([this] {
    return Connected() || !headerBlock_.empty() || (finished_ && result_ == CURLE_OK);
  });
}

bool CurlTransfer::WaitForResponse() {
  return Drive([this] { return headersFinal_; });
}

std::size_t CurlTransfer::WaitForBody() {
  Drive([this] { return pending_.size() > pendingStart_; });
  return pending_.size() - pendingStart_;
}

std::size_t CurlTransfer::TakeBody(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, pending_.size() - pendingStart_);
  std::memcpy(buffer, pending_.data() + pendingStart_, n);
  pendingStart_ += n;
  if (pendingStart_ == pending_.size()) {
    pending_.clear();
    pendingStart_ = 0;
  }
  return n;
}

std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  // Returning less than was given makes libcurl end the transfer with an error.
  return static_cast<CurlTransfer*>(self)->HeaderLine(std::string(data, size * count))
             ? size * count
             : 0;
}

bool CurlTransfer::HeaderLine(std::string line) {
  Touch();
  anyActivity_ = true;
  headerBytes_ += line.size();
  if (headerBytes_ > kMaxHeaderBytes) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {  // a new response begins (after a 1xx or a redirect)
    headerBlock_.clear();
    headersFinal_ = false;
    hasLocation_ = false;
    const std::size_t space = line.find(' ');
    statusCode_ =
        space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
  }
  if (strncasecmp(line.c_str(), "Location:", 9) == 0) hasLocation_ = true;
  if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
    // Room for the announced body up front (never beyond the cap), so it is not copied as it grows.
    const unsigned long long announced = std::strtoull(line.c_str() + 15, nullptr, 10);
    pending_.reserve(
        static_cast<std::size_t>(std::min<unsigned long long>(announced, kMaxBodyBytes)));
  }
  headerBlock_ += line + "\r\n";
  if (!line.empty()) return true;
  const bool interim = statusCode_ >= 100 && statusCode_ < 200;
  const bool followed = request_.followRedirects && IsRedirect(statusCode_) && hasLocation_;
  headersFinal_ = !interim && !followed;
  return true;
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<CurlTransfer*>(self);
  const std::size_t n = size * count;
  t->Touch();
  t->anyActivity_ = true;
  if (t->bodyBytes_ + n > kMaxBodyBytes) return 0;  // makes libcurl end the transfer with an error
  t->bodyBytes_ += n;
  t->pending_.append(data, n);
  return n;
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t,
                             curl_off_t ulNow) {
  auto* t = static_cast<CurlTransfer*>(self);
  if (dlNow + ulNow != t->lastProgress_) {
    t->lastProgress_ = dlNow + ulNow;
    t->Touch();
  }
  return 0;
}

}  // namespace gallery
