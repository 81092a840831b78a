#pragma once

// One HTTP exchange on libcurl: an easy handle of its own, owned and run by the process's
// transfer loop (web/curl_loop.cc) beside every other transfer, and touched by that thread only
// once it is handed over. Callers use web/transfer.h; this is the loop's side.
//
// Only http and https are spoken; a redirect from https to http is refused, and so is one outside
// the request's redirectPrefixes, before anything is sent where it leads. The proxy is the
// request's own, else the process's (web/process_proxy.h); TLS certificates are verified;
// a body is decoded only when the request asks (decodeBody); the path goes out as given; https
// speaks HTTP/2 where the server offers it (ALPN), waiting to share a connection that multiplexes,
// and http speaks HTTP/1.1. After a 303 the request becomes a GET without body; 307 and 308 keep
// method and body. The response whose body libcurl delivers, or the last one when the transfer ends
// without following it, is final.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/held_data.h"
#include "web/host_gate.h"
#include "web/transfer.h"

namespace gallery {

class CurlTransfer {
 public:
  CurlTransfer(TransferRequest request, TransferDone done);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  // Makes the easy handle and hands the request to it; false when libcurl refuses any part of
  // the set-up (for example a malformed URL).
  [[nodiscard]] bool Configure();
  [[nodiscard]] CURL* easy() const { return easy_; }
  [[nodiscard]] const std::string& url() const { return request_.url; }
  // Whether the request has gone out, or is going out: libcurl has a connection for it.
  [[nodiscard]] bool RequestSent() const { return connected_ || headerBytes_ > 0; }
  // The loop's gate: a response asking its host to wait pauses the host there as soon as its
  // header block is in, and a request about to go out to a paused host is held back instead.
  void SetGate(HostGate* gate) { gate_ = gate; }
  // Whether libcurl ended the transfer because the gate held it back before anything was sent;
  // ClearAttempt then readies it to be started again.
  [[nodiscard]] bool HeldBack() const { return heldBack_; }
  void ClearAttempt();
  // When the transfer must end for want of bytes: its last byte plus the stall limit, once
  // connected; nullopt before.
  [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> StallDeadline() const;
  // Collects what libcurl knows of the ended exchange and calls the completion; once.
  void Finish(CURLcode result, bool cancelled);

 private:
  bool ConfigureTransport();
  bool ConfigureMethod();
  bool ConfigureHeaders();
  bool ConfigureCookies();
  void CollectFields();

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* self);
  static int OnSeek(void* self, curl_off_t offset, int origin);
  static int OnConnected(void* self, char*, char*, int, int);
  bool HeaderLine(std::string line);
  [[nodiscard]] bool RedirectPermitted() const;
  bool BodyBytes(const char* data, std::size_t n);
  [[nodiscard]] bool Keep(std::string_view bytes);

  TransferRequest request_;
  TransferDone done_;
  HostGate* gate_ = nullptr;
  bool heldBack_ = false;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  TransferResult result_;

  bool connected_ = false;
  std::chrono::steady_clock::time_point lastByte_;
  std::string block_;        // the header block being received
  bool blockDone_ = false;   // block_ is complete and not an interim (1xx) response
  long completeBlocks_ = 0;  // complete blocks that were not interim
  long blockStatus_ = 0;     // the status of block_'s response
  std::size_t headerBytes_ = 0;
  std::size_t uploaded_ = 0;  // read position in request_.body for a PUT
  // The file a large body goes into (TransferRequest::spoolAbove); null while it is in memory.
  std::unique_ptr<platform::SpoolFile> spool_;
  bool spoolRefused_ = false;  // no file could be made: the body stays in memory
};

}  // namespace gallery
