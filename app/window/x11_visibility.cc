/*
 * Subscribes a top-level window to X11 visibility events and picks them out of the native events
 * Qt hands its filters. AskForVisibilityEvents needs the native window to exist. After it has run,
 * CoveredByEvent answers only for that window's VisibilityNotify events.
 */
#include "app/window/x11_visibility.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace gallery {
namespace {

xcb_connection_t* Connection() {
  // This is null when no application exists or the platform is not X11, and AskForVisibilityEvents
  // then returns false.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool AskForVisibilityEvents(WId window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr || window == 0) return false;
  const auto id = static_cast<xcb_window_t>(window);
  // Qt chose the window's other events: keep them.
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                      nullptr),
      &std::free);
  if (!attributes) return false;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
  // Flushing sends the request now instead of leaving it buffered until Qt's next flush.
  xcb_flush(connection);
  return true;
}

std::optional<bool> CoveredByEvent(const QByteArray& eventType, void* message, WId window) {
  if (eventType != "xcb_generic_event_t" || message == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client with SendEvent; masking it off lets those
  // events count too.
  if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return std::nullopt;
  const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
  if (visibility->window != static_cast<xcb_window_t>(window)) return std::nullopt;
  // A partly obscured window counts as not covered.
  return visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
}

}  // namespace gallery
