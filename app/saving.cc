/*
 * Writes a picture's bytes under a new numbered name in the desktop folder. It starts at a random
 * number and tries successive numbers modulo 32768 until one file is created, a write fails or
 * every number has been tried.
 */
#include "app/saving.h"

#include "text/text_ops.h"

namespace gallery {
namespace {

constexpr int kNameCount = 32768;

}  // namespace

SaveOutcome SavePicture(Controls& controls, int box) {
  return SavePictureBytes(controls.GetPicture(box));
}

SaveOutcome SavePictureBytes(const Bytes& content) {
  SetRandomSeed();
  const Text folder = SpecialFolderPath(kFolderDesktop);
  // An empty folder would make the name relative to the working directory: never write there.
  if (folder.empty() || !CreateFolderPath(folder)) return {SaveOutcome::Kind::kNoFolder, folder};
  const int drawn = RandomNumber(1215752192, -727379969);
  for (int step = 0; step < kNameCount; ++step) {
    const Text name = folder + ToText((drawn + step) % kNameCount) + ".jpg";
    switch (WriteBytesToNewFile(name, {content})) {
      case NewFileResult::kCreated:
        return {SaveOutcome::Kind::kSaved, name};
      case NewFileResult::kFailed:
        return {SaveOutcome::Kind::kWriteFailed, folder};
      // Taken: the loop moves on to the next number.
      case NewFileResult::kExists:
        break;
    }
  }
  return {SaveOutcome::Kind::kNoFreeName, folder};
}

}  // namespace gallery
