#pragma once

// The faults every web test file serves from its loopback server, written once: a server that
// never answers, one that breaks off in the body, and a port nobody listens on.

#include <optional>
#include <string>

#include "tools/loopback_server.h"

namespace gallery::testing {

// How long "/silent" holds its connection without a byte: longer than any test's limit.
inline constexpr int kSilentHoldMs = 5000;
// "/partial" announces this many body bytes and sends kPartialSent of them ('x') before closing.
inline constexpr int kPartialAnnounced = 1000;
inline constexpr int kPartialSent = 100;

// The reply to a fault route, or nullopt for any other target:
// "/silent" takes the request and says nothing; "/partial" closes in the middle of its body.
inline std::optional<Reply> FaultRoute(const RecordedRequest& r) {
  if (r.target == "/silent") return Reply{"", kSilentHoldMs};
  if (r.target == "/partial") {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPartialAnnounced) +
                     "\r\n\r\n" + std::string(kPartialSent, 'x'),
                 0};
  }
  return std::nullopt;
}

// A handler that answers the fault routes and hands every other request to own.
// LoopbackServer server(WithFaultRoutes(MyRoutes));
inline LoopbackServer::Handler WithFaultRoutes(LoopbackServer::Handler own) {
  return [own = std::move(own)](const RecordedRequest& r) {
    std::optional<Reply> fault = FaultRoute(r);
    return fault ? *fault : own(r);
  };
}

// A loopback port nobody listens on: bound, noted and closed again.
inline int DeadPort() {
  LoopbackServer gone([](const RecordedRequest&) { return Reply{}; });
  return gone.port();
}

}  // namespace gallery::testing
