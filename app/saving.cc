#include "app/saving.h"

#include "text/text_ops.h"

namespace gallery {
namespace {

constexpr int kNameCount = 32768;

}  // namespace

void SavePicture(Controls& controls, int box) {
  SetRandomSeed();
  const Text folder = SpecialFolderPath(kFolderDesktop);
  const int drawn = RandomNumber(1215752192, -727379969);
  const Bytes content = controls.GetPicture(box);
  for (int step = 0; step < kNameCount; ++step) {
    const Text name = folder + ToText((drawn + step) % kNameCount) + ".jpg";
    if (WriteBytesToNewFile(name, {content}) != NewFileResult::kExists) return;
  }
}

}  // namespace gallery
