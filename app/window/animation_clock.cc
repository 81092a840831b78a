#include "app/window/animation_clock.h"

#include <algorithm>

namespace gallery {
namespace {

// Frames due this close together are shown in one step; a frame shown this much early is not
// noticed, as frame delays are counted in tens of milliseconds.
constexpr std::chrono::milliseconds kTogether{6};

}  // namespace

AnimationClock::AnimationClock(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
}

void AnimationClock::Add(Client* client) {
  clients_.push_back(client);
  Arm();
}

void AnimationClock::Remove(Client* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void AnimationClock::Changed() { Arm(); }

void AnimationClock::SetRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  if (running_) {
    Arm();
  } else {
    timer_.stop();
  }
}

void AnimationClock::Fire() {
  const TimePoint now = std::chrono::steady_clock::now();
  // Advancing may add or remove clients (a box given a new picture): walk a copy, and skip those
  // gone meanwhile.
  const std::vector<Client*> clients = clients_;
  for (Client* client : clients) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) continue;
    const std::optional<TimePoint> due = client->Due();
    if (due && *due <= now + kTogether) client->Advance(now);
  }
  Arm();
}

void AnimationClock::Arm() {
  if (!running_) return;
  std::optional<TimePoint> next;
  for (const Client* client : clients_) {
    const std::optional<TimePoint> due = client->Due();
    if (due && (!next || *due < *next)) next = due;
  }
  if (!next) {
    timer_.stop();
    return;
  }
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
  timer_.start(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
}

}  // namespace gallery
