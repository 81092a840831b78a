#pragma once

// What the window asks of the album logic: the commands its buttons, keys, drop-down and
// activation send. The window knows this interface only; AlbumEngine implements it. Each is
// called on the window thread and returns at once.

#include <memory>
#include <optional>
#include <string>

#include "app/engine/album_download.h"
#include "text/text.h"

namespace gallery {

class AlbumCommands {
 public:
  virtual ~AlbumCommands() = default;

  // "下一页": the next album of the drop-down.
  virtual void NextAlbum() = 0;
  // "上一页": the previous album.
  virtual void PreviousAlbum() = 0;
  // The user chose item index in the drop-down.
  virtual void ChooseAlbum(int index) = 0;
  // F5: the album on screen again from the site (or the first list page, when it failed).
  virtual void ReloadAlbum() = 0;
  // Esc: the page the window waits for is no longer awaited; F5 asks for it again.
  virtual void StopWaiting() = 0;
  // "保存整个相册": starts saving the album on screen into its own folder under base (the desktop
  // folder when base is empty), taking the pictures that have arrived from memory and fetching
  // the rest; report gets its progress on the window thread. Null when no album is on screen.
  [[nodiscard]] virtual std::shared_ptr<AlbumDownload> SaveShownAlbum(
      std::string base, AlbumDownload::Report report) = 0;
  // The window was activated.
  virtual void WindowActivated() = 0;
  // The id of the album on screen; nullopt before one is chosen, empty when none can be shown.
  [[nodiscard]] virtual std::optional<Text> ShownAlbum() const = 0;
};

}  // namespace gallery
