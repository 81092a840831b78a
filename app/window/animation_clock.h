#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

namespace gallery {

// The one clock every animation in the window runs on. Frames falling due within a few
// milliseconds of each other are advanced together, so seventeen animations cost one repaint of
// the window per step rather than seventeen, as browsers do with their single animation clock.
// Stopped (SetRunning(false)) while the window cannot be seen: no animation advances or decodes
// ahead then. Window thread only.
class AnimationClock : public QObject {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Something that moves on the clock: an animation player.
  class Client {
   public:
    // When the client wants Advance next; nullopt while it waits for nothing.
    [[nodiscard]] virtual std::optional<TimePoint> Due() const = 0;
    virtual void Advance(TimePoint now) = 0;

   protected:
    ~Client() = default;
  };

  explicit AnimationClock(QObject* parent = nullptr);

  void Add(Client* client);
  void Remove(Client* client);
  // A client's Due changed: the clock sets its timer again.
  void Changed();
  void SetRunning(bool running);
  [[nodiscard]] bool running() const { return running_; }

 private:
  void Fire();
  void Arm();

  QTimer timer_;
  std::vector<Client*> clients_;
  bool running_ = true;
};

}  // namespace gallery
