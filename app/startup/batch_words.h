#pragma once

// What `--save` prints, in the user's language (English, or Chinese under zh_*): the progress
// line a terminal sees updated in place, a line for each album, the failures, and the summary.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/album_download.h"

namespace gallery {

// How far a run of --save is.
struct BatchProgress {
  int albums = 0;           // listed
  int albumsEnded = 0;      // ended, saved or not
  int albumsRead = 0;       // whose pictures are known (their page was read)
  int picturesKnown = 0;    // in the albums read
  int picturesSettled = 0;  // saved, there already, or failed
  int saved = 0;
  int alreadyThere = 0;
  int failed = 0;  // pictures, and albums that could not be saved at all
  std::uint64_t bytes = 0;
  std::chrono::milliseconds elapsed{0};
};

// "albums 3/20  pictures 45/340  12.3 MB  4.1 MB/s  0:05 left": the pictures of albums not yet
// read are estimated from those read; the time left shows once anything has been settled.
[[nodiscard]] std::string ProgressLine(const BatchProgress& progress);
// "album 1004: 17 saved, 0 there already, 0 failed  /home/ann/Desktop/1004/".
[[nodiscard]] std::string AlbumLine(const AlbumDownloadReport& report);
// The album's failures, a line each: "album 1004: 1004-07 (http://p/7.jpg): 服务器拒绝 404", or
// for its page "album 1004: 服务器未响应 (http://site/gexing/1004.html)".
[[nodiscard]] std::vector<std::string> FailureLines(const AlbumDownloadReport& report,
                                                    const std::string& pageAddress);
// "20 albums: 340 pictures saved, 0 there already, 0 failed, 12.3 MB in 4.2 s".
[[nodiscard]] std::string SummaryLine(const BatchProgress& progress);

}  // namespace gallery
