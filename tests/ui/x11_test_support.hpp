#pragma once

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace kvalmark::testing {

// The actions the X window manager allows on `window`'s frame
// (_NET_WM_ALLOWED_ACTIONS, which the manager alone writes), by atom name.
inline QStringList window_manager_actions(QWidget* window) {
  QStringList names;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return names;
  xcb_connection_t* x = x11->connection();
  const auto free_reply = [](void* reply) { std::free(reply); };
  const char* property = "_NET_WM_ALLOWED_ACTIONS";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(free_reply)> atom(
      xcb_intern_atom_reply(
          x, xcb_intern_atom(x, 1, static_cast<uint16_t>(std::strlen(property)), property),
          nullptr),
      free_reply);
  if (!atom) return names;
  std::unique_ptr<xcb_get_property_reply_t, decltype(free_reply)> reply(
      xcb_get_property_reply(x,
                             xcb_get_property(x, 0, static_cast<xcb_window_t>(window->winId()),
                                              atom->atom, XCB_ATOM_ATOM, 0, 64),
                             nullptr),
      free_reply);
  if (!reply || reply->format != 32) return names;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(free_reply)> name(
        xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr), free_reply);
    if (name) {
      names.append(QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                       xcb_get_atom_name_name_length(name.get())));
    }
  }
  return names;
}

// Where the X server has `window`'s outermost frame (the window manager's
// child of the root; the window itself before it is framed), which Qt's own
// geometry only predicts; nullopt off X.
inline std::optional<QRect> frame_on_server(QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return std::nullopt;
  xcb_connection_t* x = x11->connection();
  const auto free_reply = [](void* reply) { std::free(reply); };
  auto outer = static_cast<xcb_window_t>(window->winId());
  for (;;) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(free_reply)> tree(
        xcb_query_tree_reply(x, xcb_query_tree(x, outer), nullptr), free_reply);
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root) break;
    outer = tree->parent;
  }
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(free_reply)> geometry(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, outer), nullptr), free_reply);
  if (!geometry) return std::nullopt;
  return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

// Moves `window`'s frame to `corner` the way a person dragging its title bar
// does: the window manager moves it (_NET_MOVERESIZE_WINDOW, from a user's
// tool, north-west gravity), not the program.
inline void move_frame_as_user(QWidget* window, QPoint corner) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* x = x11->connection();
  const char* name = "_NET_MOVERESIZE_WINDOW";
  const auto free_reply = [](void* reply) { std::free(reply); };
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(free_reply)> atom(
      xcb_intern_atom_reply(
          x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
      free_reply);
  const auto client = static_cast<xcb_window_t>(window->winId());
  std::unique_ptr<xcb_query_tree_reply_t, decltype(free_reply)> tree(
      xcb_query_tree_reply(x, xcb_query_tree(x, client), nullptr), free_reply);
  if (!atom || !tree) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = client;
  message.type = atom->atom;
  constexpr uint32_t north_west = 1, x_and_y = 3u << 8, from_user = 2u << 12;
  message.data.data32[0] = north_west | x_and_y | from_user;
  message.data.data32[1] = static_cast<uint32_t>(corner.x());
  message.data.data32[2] = static_cast<uint32_t>(corner.y());
  xcb_send_event(x, 0, tree->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
}

}  // namespace kvalmark::testing
