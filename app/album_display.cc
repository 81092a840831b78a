#include "app/album_display.h"

#include "app/page_extraction.h"
#include "app/site.h"
#include "web/winhttp_fetch.h"
#include "web/wininet_fetch.h"

namespace gallery {

void ShowAlbum(Controls& controls, const Text& albumId, bool stopAtForeign) {
  const Text page = WinHttpFetch(AlbumPageUrl(albumId));
  // Each picture is set as soon as it has arrived, before the next download starts.
  for (const BoxPicture& picture : AlbumPictures(page, Site().pictureRoot, stopAtForeign)) {
    controls.SetPicture(picture.box, WinInetFetch(picture.address));
  }
}

}  // namespace gallery
