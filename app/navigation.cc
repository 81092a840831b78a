#include "app/navigation.h"

#include "app/album_display.h"
#include "app/album_index.h"
#include "app/gallery_state.h"
#include "app/site.h"
#include "text/text_ops.h"
#include "web/winhttp_fetch.h"

namespace gallery {

void NextAlbum(Controls& controls) {
  controls.SetButtonDisabled(Button::kPrevious, false);
  if (controls.GetCurrentItem() == -1) controls.SetCurrentItem(0);
  controls.SetCurrentItem(controls.GetCurrentItem() + 1);
  ShowAlbum(controls, controls.GetComboText(), false);
  int& viewed = AlbumsViewed();
  ++viewed;
  // The next list page is due when viewed + 1 is a multiple of 25, which is when the quotient
  // prints without a decimal point.
  const double q = (static_cast<double>(viewed) + 1.0) / 25.0;
  if (FindText(ToText(q), ".") != -1) return;
  StoreListPage(WinHttpFetch(ListPageUrl(ToText(q + 1.0))));
  (void)StartThread([&controls](int) { LoadAlbumIndex(controls); });
}

void PreviousAlbum(Controls& controls) {
  controls.SetCurrentItem(controls.GetCurrentItem() - 1);
  ShowAlbum(controls, controls.GetComboText(), true);
}

}  // namespace gallery
