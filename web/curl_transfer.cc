#include "web/curl_transfer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/ascii_case.h"
#include "web/address_prefix.h"
#include "web/cookie_bounds.h"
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

// "HTTP/1.1 404 Not Found" → 404 and "Not Found"; "HTTP/2 200" → 200 and "". The one place that
// reads a status line; 0 for a line that is none.
long ParseStatusLine(std::string_view line, std::string* reason) {
  if (line.substr(0, 5) != "HTTP/") return 0;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  std::string_view rest = line.substr(space + 1);
  long code = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
    code = code * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits != 3) return 0;
  if (reason) {
    rest.remove_prefix(digits);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    reason->assign(rest);
  }
  return code;
}

// The fields of a header block ("Name: value" lines after the status line); a line without a
// colon is left out, as libcurl leaves it out.
std::vector<HeaderField> ParseFields(std::string_view block) {
  std::vector<HeaderField> fields;
  for (std::size_t at = block.find("\r\n"); at != std::string_view::npos;) {
    const std::size_t begin = at + 2;
    const std::size_t end = block.find("\r\n", begin);
    if (end == std::string_view::npos) break;
    const std::string_view line = block.substr(begin, end - begin);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      fields.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    at = end;
  }
  return fields;
}

// How long the response on `easy` asks its host to be left alone: a 429 or 503 with a
// Retry-After of at most kMaxHostPause; nullopt otherwise.
std::optional<std::chrono::seconds> AskedHostPause(CURL* easy) {
  long status = 0;
  curl_off_t retryAfter = 0;
  if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
      (status != 429 && status != 503) ||
      curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter) != CURLE_OK || retryAfter <= 0 ||
      retryAfter > kMaxHostPause.count()) {
    return std::nullopt;  // a longer wait means nothing a user waits for; retries keep their pace
  }
  return std::chrono::seconds(retryAfter);
}

}  // namespace

CurlTransfer::CurlTransfer(TransferRequest request, TransferDone done)
    : request_(std::move(request)), done_(std::move(done)) {}

CurlTransfer::~CurlTransfer() {
  // The loop takes the easy handle off its multi handle before it drops the transfer (libcurl's
  // rule: an easy handle leaves its multi handle before it is cleaned up).
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(headers_);
}

bool CurlTransfer::Configure() {
  easy_ = curl_easy_init();
  return easy_ && ConfigureTransport() && ConfigureCookies() && ConfigureMethod() &&
         ConfigureHeaders() && Set(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader) &&
         Set(easy_, CURLOPT_HEADERDATA, this) &&
         Set(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody) &&
         Set(easy_, CURLOPT_WRITEDATA, this) &&
         // Called once a connection is there and the request is about to go out: from then on
         // the stall limit counts.
         Set(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected) &&
         Set(easy_, CURLOPT_PREREQDATA, this);
}

bool CurlTransfer::ConfigureTransport() {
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
  if (ok && !r.caFile.empty()) ok = Set(easy_, CURLOPT_CAINFO, r.caFile.c_str());  // copied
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
  return ok;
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
  // libcurl undoes a Content-Encoding only when CURLOPT_ACCEPT_ENCODING is set, and then sends
  // its own Accept-Encoding unless a line of the caller's names one (or removes it).
  if (r.decodeBody) {
    if (!Set(easy_, CURLOPT_ACCEPT_ENCODING, "")) return false;
    if (!HasHeader(r.headerLines, "Accept-Encoding")) lines.emplace_back("Accept-Encoding:");
  }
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

std::optional<std::chrono::steady_clock::time_point> CurlTransfer::StallDeadline() const {
  if (!connected_) return std::nullopt;
  return lastByte_ + request_.stallTimeout;
}

// Runs on the loop thread, with the easy handle off the multi handle already (or never on it).
void CurlTransfer::Finish(CURLcode code, bool cancelled) {
  if (!done_) return;
  // Before the owner hears of the end, the store drops what the responses' cookies put past its
  // bounds.
  if (request_.sharedCookieStore) BoundSharedCookies(request_.url, result_.redirectBlocks + block_);
  // The last complete response is the final one unless libcurl went on to follow it (its
  // redirect count then equals the number of complete responses) or wanted to and was past its
  // limit.
  long redirects = 0;
  if (easy_) curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
  if (blockDone_ && result_.headerBlock.empty() && completeBlocks_ > redirects &&
      code != CURLE_TOO_MANY_REDIRECTS) {
    result_.headerBlock = block_;
  }
  result_.code = code;
  result_.cancelled = cancelled;
  result_.sent = connected_ || headerBytes_ > 0;
  if (spool_) {
    // Only a whole body is handed over; the file of any other goes with the transfer.
    if (code == CURLE_OK && !cancelled) {
      result_.spooled = spool_->Finish();
      if (!result_.spooled) result_.code = CURLE_WRITE_ERROR;
    }
    spool_.reset();
  }
  CollectFields();
  TransferDone done = std::move(done_);
  done_ = nullptr;
  done(std::move(result_));
}

void CurlTransfer::CollectFields() {
  if (!result_.headerBlock.empty()) {
    const std::string_view block = result_.headerBlock;
    result_.status = ParseStatusLine(block.substr(0, block.find("\r\n")), &result_.reason);
    result_.fields = ParseFields(result_.headerBlock);
  }
  if (!easy_) return;
  curl_off_t retryAfter = 0;
  if (result_.status != 0 &&
      curl_easy_getinfo(easy_, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0 &&
      retryAfter <= kMaxRetryAfter.count()) {
    result_.retryAfter = std::chrono::seconds(retryAfter);
  }
  const char* url = nullptr;
  if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) {
    result_.finalUrl = url;
  }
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

void CurlTransfer::ClearAttempt() {
  heldBack_ = false;
  connected_ = false;
  result_ = TransferResult();
  block_.clear();
  blockDone_ = false;
  completeBlocks_ = 0;
  blockStatus_ = 0;
  headerBytes_ = 0;
  uploaded_ = 0;
  spool_.reset();
  spoolRefused_ = false;
}

int CurlTransfer::OnConnected(void* self, char*, char*, int, int) {
  auto* t = static_cast<CurlTransfer*>(self);
  // The host may have asked to be left alone since this request was let through.
  if (!t->connected_ && t->gate_ && t->gate_->Active() &&
      t->gate_->Paused(GateHost(t->request_.url), std::chrono::steady_clock::now())) {
    t->heldBack_ = true;
    return CURL_PREREQFUNC_ABORT;
  }
  if (!t->connected_) t->lastByte_ = std::chrono::steady_clock::now();
  t->connected_ = true;
  return CURL_PREREQFUNC_OK;
}

bool CurlTransfer::HeaderLine(std::string line) {
  lastByte_ = std::chrono::steady_clock::now();
  headerBytes_ += line.size();
  if (headerBytes_ > kMaxHeaderBytes) {
    result_.tooLarge = true;
    return false;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (const long status = ParseStatusLine(line, nullptr); status != 0) {  // a new response
    // One that came after a complete response means libcurl followed that one.
    if (blockDone_) result_.redirectBlocks += block_;
    block_.clear();
    blockDone_ = false;
    blockStatus_ = status;
  }
  block_ += line + "\r\n";
  if (line.empty() && !(blockStatus_ >= 100 && blockStatus_ < 200)) {
    blockDone_ = true;
    ++completeBlocks_;
    // Told to wait: the host's other requests wait from now, not from when this body ends.
    if (gate_ && (blockStatus_ == 429 || blockStatus_ == 503)) {
      if (const auto wait = AskedHostPause(easy_)) {
        gate_->Pause(GateHost(request_.url), std::chrono::steady_clock::now(), *wait);
      }
    }
    if (!RedirectPermitted()) {
      result_.foreignRedirect = true;
      return false;  // libcurl ends the transfer here, before it connects where Location says
    }
  }
  return true;
}

// Judged when a redirect's header block is complete, which is before libcurl follows it: libcurl
// 7.88 fills CURLINFO_REDIRECT_URL only once a transfer is done, so the first Location (the one
// libcurl follows) is resolved here from the address this response came from.
bool CurlTransfer::RedirectPermitted() const {
  if (!request_.followRedirects || request_.redirectPrefixes.empty() || blockStatus_ < 300 ||
      blockStatus_ >= 400) {
    return true;
  }
  const std::vector<HeaderField> fields = ParseFields(block_);
  const auto location = std::find_if(fields.begin(), fields.end(), [](const HeaderField& f) {
    return platform::AsciiEqualsIgnoringCase(f.name, "Location");
  });
  // Without a Location, or with an empty one, libcurl follows nothing.
  if (location == fields.end() || location->value.empty()) return true;
  const char* from = nullptr;
  return curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &from) == CURLE_OK && from &&
         RedirectAllowed(from, location->value, request_.redirectPrefixes);
}

bool CurlTransfer::BodyBytes(const char* data, std::size_t n) {
  lastByte_ = std::chrono::steady_clock::now();
  // libcurl hands over the body only of a response it does not follow: this one is final.
  if (blockDone_ && result_.headerBlock.empty()) result_.headerBlock = block_;
  // The bytes up to the limit are delivered, so a reader can tell a body that went beyond it.
  const std::size_t have = spool_ ? spool_->size() : result_.body.size();
  const std::size_t kept = std::min(n, request_.maxBodyBytes - have);
  // Grows with what arrives, whatever length was announced.
  if (!Keep(std::string_view(data, kept))) return false;
  if (kept != n) result_.tooLarge = true;
  return kept == n;
}

// Into memory, or into the spool file once the body passes spoolAbove. Writing to a file here
// costs the loop no more than a copy: the kernel's page cache takes it.
bool CurlTransfer::Keep(std::string_view bytes) {
  if (!spool_ && !spoolRefused_ && request_.spoolAbove > 0 &&
      result_.body.size() + bytes.size() > request_.spoolAbove) {
    spool_ = std::make_unique<platform::SpoolFile>(
        request_.spoolFolder, request_.spoolUnnamed ? platform::SpoolFile::Name::kNone
                                                    : platform::SpoolFile::Name::kRandom);
    if (spool_->ok() && spool_->Write(result_.body)) {
      std::string().swap(result_.body);
    } else {
      spool_.reset();
      spoolRefused_ = true;
    }
  }
  if (!spool_) {
    result_.body.append(bytes);
    return true;
  }
  return spool_->Write(bytes);  // a full disk ends the transfer, cut short
}

}  // namespace gallery
