/*
 * Turns a finished transfer into what the engine stores: the ids of a list page, the two picture
 * lists of an album page, or a picture's bytes together with its decoded fit. ReadPage is shared
 * by both kinds of page. It passes a failed outcome straight through, turns a page that decodes to
 * nothing into a failure, and otherwise lets the caller's lambda fill the result. Pictures take
 * the body out of the transfer, decode it, and then call Release on the bytes.
 */
#include "app/engine/album_jobs.h"

#include <new>
#include <utility>

#include "app/engine/picture_request.h"
#include "app/engine/site.h"
#include "app/pictures/picture_fit.h"
#include "platform/free_memory.h"
#include "text/gbk_literal.h"
#include "text/text_ops.h"
#include "web/url_helpers.h"
#include "web/winhttp_fetch.h"

namespace gallery {
namespace {

// Real pages stay below this; after a failed fetch's body this long its memory is handed back.
constexpr std::size_t kLargePageBytes = 2u << 20;

// The page as the page fetcher reads it; a page that decodes to nothing is no page.
template <typename Result, typename TakeApart>
Result ReadPage(TransferResult& fetched, TryOutcome outcome, TakeApart takeApart) {
  Result result;
  result.outcome = std::move(outcome);
  // A failed outcome returns with every other field left empty.
  if (!result.outcome.ok) return result;
  const Text page = WinHttpPage(fetched);  // hands a large page's memory back itself
  if (page.empty()) {
    // Unlike the picture failure below, this outcome sets no status.
    result.outcome = {
        .ok = false, .transient = false, .retryAfter = {}, .why = GbkLiteral("空白页")};
    return result;
  }
  takeApart(page, result);
  return result;
}

}  // namespace

ListPageResult ReadListPage(TransferResult fetched, TryOutcome outcome) {
  return ReadPage<ListPageResult>(
      fetched, std::move(outcome), [](const Text& page, ListPageResult& result) {
        // ids keeps repeats in page order; firstId comes from its own search of the page, not from
        // ids.
        result.ids = AlbumIds(page);
        result.firstId = TextBetween(page, kAlbumLinkPrefix, kAlbumLinkSuffix);
      });
}

AlbumPageResult ReadAlbumPage(TransferResult fetched, TryOutcome outcome,
                              const std::vector<Text>& pictureRoots) {
  return ReadPage<AlbumPageResult>(
      fetched, std::move(outcome), [&pictureRoots](const Text& page, AlbumPageResult& result) {
        // Both lists are taken from the same page text, so either rule can be shown later from one
        // fetch.
        result.skipping = AlbumPictures(page, pictureRoots, kSkipForeign);
        result.stopping = AlbumPictures(page, pictureRoots, kStopAtForeign);
      });
}

PictureResult ReadPicture(TransferResult fetched, TryOutcome outcome, int fitWidth, int fitHeight) {
  PictureResult result;
  result.outcome = std::move(outcome);
  if (!result.outcome.ok) return result;
  // An answer that is plainly no picture is dropped before its body is taken, and its failure
  // keeps the status of the original outcome.
  if (PlainlyNoPicture(fetched)) {
    DropFetched(std::move(fetched));
    result.outcome = {.ok = false,
                      .transient = false,
                      .retryAfter = {},
                      .why = GbkLiteral("不是图片"),
                      .status = result.outcome.status};
    return result;
  }
  result.bytes = TakeBody(fetched);
  result.picture = DecodeToFit(result.bytes->view(), fitWidth, fitHeight);
  // Release is called only after decoding is done, in the same way AlbumStore::Trim releases bytes
  // it no longer reads.
  result.bytes->Release();
  return result;
}

std::shared_ptr<const HeldData> TakeBody(TransferResult& fetched) {
  // A spooled file wins over the in-memory body; the exchange leaves body empty either way.
  if (fetched.spooled) return std::move(fetched.spooled);
  return HeldData::InMemory(std::exchange(fetched.body, {}));
}

void DropFetched(TransferResult fetched) {
  // The size is measured before the reset, because afterwards the body is gone; a 3 MB body (2 MB
  // or more) leads to ReturnFreeMemory.
  const bool large = fetched.body.size() >= kLargePageBytes;
  fetched = TransferResult();
  if (large) platform::ReturnFreeMemory();
}

std::shared_ptr<const DecodedPicture> DecodeToFit(std::string_view bytes, int fitWidth,
                                                  int fitHeight) {
  try {
    // DecodePicture is given the fit size as well, and FitPicture then fits its result into
    // fitWidth × fitHeight.
    return std::make_shared<const DecodedPicture>(
        FitPicture(DecodePicture(bytes, fitWidth, fitHeight), fitWidth, fitHeight));
  } catch (const std::bad_alloc&) {  // the picture cannot be shown, and that is said
    // A default-built DecodedPicture is the empty picture returned on failure.
    return std::make_shared<const DecodedPicture>();
  }
}

}  // namespace gallery
