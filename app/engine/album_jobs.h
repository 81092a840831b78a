#pragma once

// What the workers do for the album engine: fetch a list page, an album page or a picture with
// the program's fetchers (WinHttpFetch for pages, WinInetFetch for pictures, each with the address
// alone, so each request sends what the fetcher sends by default), try transient failures again,
// and take apart or decode what arrived. Everything here blocks and runs on a worker thread; it
// ends early, as failed, when the calling thread's TransferCancelScope flag is raised.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/engine/page_extraction.h"
#include "app/pictures/picture_decoder.h"
#include "text/text.h"

namespace gallery {

// When a failed fetch is tried again: after each delay in turn (so 1 + delays.size() tries in
// all), or after the server's Retry-After when it asks for at most maxRetryAfter.
struct RetryPolicy {
  std::vector<std::chrono::milliseconds> delays{std::chrono::milliseconds(500),
                                                std::chrono::milliseconds(2000)};
  std::chrono::milliseconds maxRetryAfter{10000};
};

// How one try ended. `why` is GBK Text for the window ("服务器未响应", "服务器错误 503", ...).
struct TryOutcome {
  bool ok = false;
  bool transient = false;  // worth trying again: no connection, a cut body, 5xx, 429
  int retryAfterMs = -1;   // the server's Retry-After, when it gave one in seconds
  Text why;
};

// Judges a page fetch from its status out-value ("200 OK", "404 Not Found", "711 …", "713 …")
// and its response headers.
[[nodiscard]] TryOutcome JudgePageFetch(const Text& page, const Text& status, const Text& headers);
// Judges a picture fetch from its raw response headers and whether its body arrived whole.
[[nodiscard]] TryOutcome JudgePictureFetch(const Bytes& body, const Text& headers, bool whole);

// The delay before try number `retry` (0 for the first retry), or nullopt when no try is left
// or the outcome is not worth another.
[[nodiscard]] std::optional<std::chrono::milliseconds> RetryDelay(const RetryPolicy& policy,
                                                                  const TryOutcome& outcome,
                                                                  int retry);

struct ListPageResult {
  TryOutcome outcome;
  std::vector<Text> ids;  // album ids in page order, repeats kept
  Text firstId;           // the id the start-up album is taken from
};

struct AlbumPageResult {
  TryOutcome outcome;
  std::vector<BoxPicture> skipping;  // the pictures when foreign sources are skipped
  std::vector<BoxPicture> stopping;  // the pictures when the first foreign source ends them
};

struct PictureResult {
  TryOutcome outcome;
  std::shared_ptr<const Bytes> bytes;             // exactly as received, when ok
  std::shared_ptr<const DecodedPicture> picture;  // decoded to fit fitWidth × fitHeight
};

// Each fetches url (tried again as policy says) and takes the result apart on this thread.
[[nodiscard]] ListPageResult FetchListPage(const Text& url, const RetryPolicy& policy);
[[nodiscard]] AlbumPageResult FetchAlbumPage(const Text& url, const Text& pictureRoot,
                                             const RetryPolicy& policy);
[[nodiscard]] PictureResult FetchPicture(const Text& url, int fitWidth, int fitHeight,
                                         const RetryPolicy& policy);

// Decodes bytes and fits them into fitWidth × fitHeight (0 for both: full size), taking one of
// the few decode slots meanwhile; an empty picture when the bytes are none the program can show.
// The last step of FetchPicture, and what a closer look asks for.
// DecodeToFit(jpegBytes, 184, 144) is the picture at most 184 × 144.
[[nodiscard]] std::shared_ptr<const DecodedPicture> DecodeToFit(std::string_view bytes,
                                                                int fitWidth, int fitHeight);

}  // namespace gallery
