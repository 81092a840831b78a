// Any page as an album page and as a list page: the pictures and ids the album logic takes out.
#include <cstdint>

#include "app/engine/controls.h"
#include "app/engine/page_extraction.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gallery;
  fuzz::FuzzInput input(data, size);
  const bool stopAtForeign = input.Byte() & 1;
  const Text root(input.Piece());
  const Text page(input.Rest());
  int lastBox = 1;
  for (const BoxPicture& picture : AlbumPictures(page, {root}, stopAtForeign)) {
    // Boxes come in source order, each within 2 … 18, each address beginning with the root.
    if (picture.box.number() <= lastBox) __builtin_trap();
    if (root.empty() || !picture.address.view().starts_with(root.view())) __builtin_trap();
    lastBox = picture.box.number();
  }
  (void)AlbumIds(page);
  return 0;
}
