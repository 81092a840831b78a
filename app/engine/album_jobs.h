#pragma once

// What the engine takes out of a fetch that ended: the album ids of a list page, the pictures of
// an album page, a picture decoded for its box. Each runs on a background worker
// (app/engine/background_work.h), never on the window thread or the transfer loop.

#include <memory>
#include <string_view>
#include <vector>

#include "app/engine/fetch_outcome.h"
#include "app/engine/page_extraction.h"
#include "app/pictures/picture_decoder.h"
#include "platform/held_data.h"
#include "text/text.h"
#include "web/transfer_result.h"

namespace gallery {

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
  std::shared_ptr<const HeldData> bytes;          // exactly as received, when ok
  std::shared_ptr<const DecodedPicture> picture;  // decoded to fit fitWidth × fitHeight
};

// Each reads the page or picture a fetch brought (the page as the page fetcher reads it, decoded
// from its charset), when the outcome is ok; the outcome goes along either way. A picture whose
// answer is plainly no picture (PlainlyNoPicture, app/engine/picture_request.h) fails as
// "不是图片".
[[nodiscard]] ListPageResult ReadListPage(TransferResult fetched, TryOutcome outcome);
[[nodiscard]] AlbumPageResult ReadAlbumPage(TransferResult fetched, TryOutcome outcome,
                                            const std::vector<Text>& pictureRoots);
[[nodiscard]] PictureResult ReadPicture(TransferResult fetched, TryOutcome outcome, int fitWidth,
                                        int fitHeight);

// Lets go of what a failed fetch brought; a large body's memory goes back to the system.
void DropFetched(TransferResult fetched);
// The body of a fetched answer, taken out of it: the file it was spooled to, or its bytes.
[[nodiscard]] std::shared_ptr<const HeldData> TakeBody(TransferResult& fetched);

// Decodes bytes and fits them into fitWidth × fitHeight (0 for both: full size); an empty picture
// when the bytes are none the program can show, or memory ran out. The last step of ReadPicture,
// and what a closer look asks for.
// DecodeToFit(jpegBytes, 184, 144) is the picture at most 184 × 144.
[[nodiscard]] std::shared_ptr<const DecodedPicture> DecodeToFit(std::string_view bytes,
                                                                int fitWidth, int fitHeight);

}  // namespace gallery
