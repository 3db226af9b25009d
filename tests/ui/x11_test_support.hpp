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

namespace x11_detail {

// A reply xcb allocated, freed with it.
template <typename Reply>
struct reply : std::unique_ptr<Reply, decltype(&std::free)> {
  explicit reply(Reply* owned) : std::unique_ptr<Reply, decltype(&std::free)>(owned, &std::free) {}
};

inline xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

inline xcb_atom_t atom(xcb_connection_t* x, const char* name, bool only_if_exists) {
  const reply atom(xcb_intern_atom_reply(
      x, xcb_intern_atom(x, only_if_exists, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace x11_detail

// The actions the X window manager allows on `window`'s frame
// (_NET_WM_ALLOWED_ACTIONS, which the manager alone writes), by atom name.
inline QStringList window_manager_actions(QWidget* window) {
  using x11_detail::reply;
  QStringList names;
  xcb_connection_t* x = x11_detail::connection();
  if (x == nullptr) return names;
  const xcb_atom_t property = x11_detail::atom(x, "_NET_WM_ALLOWED_ACTIONS", true);
  if (property == XCB_ATOM_NONE) return names;
  const reply actions(
      xcb_get_property_reply(x,
                             xcb_get_property(x, 0, static_cast<xcb_window_t>(window->winId()),
                                              property, XCB_ATOM_ATOM, 0, 64),
                             nullptr));
  if (!actions || actions->format != 32) return names;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(actions.get()));
  const int count = xcb_get_property_value_length(actions.get()) / 4;
  for (int i = 0; i < count; ++i) {
    const reply name(xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atoms[i]), nullptr));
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
  using x11_detail::reply;
  xcb_connection_t* x = x11_detail::connection();
  if (x == nullptr) return std::nullopt;
  auto outer = static_cast<xcb_window_t>(window->winId());
  for (;;) {
    const reply tree(xcb_query_tree_reply(x, xcb_query_tree(x, outer), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root) break;
    outer = tree->parent;
  }
  const reply geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, outer), nullptr));
  if (!geometry) return std::nullopt;
  return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

// Moves `window`'s frame to `corner` the way a person dragging its title bar
// does: the window manager moves it (_NET_MOVERESIZE_WINDOW, from a user's
// tool, north-west gravity), not the program.
inline void move_frame_as_user(QWidget* window, QPoint corner) {
  xcb_connection_t* x = x11_detail::connection();
  if (x == nullptr) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = x11_detail::atom(x, "_NET_MOVERESIZE_WINDOW", false);
  constexpr uint32_t north_west = 1, x_and_y = 3u << 8, from_user = 2u << 12;
  message.data.data32[0] = north_west | x_and_y | from_user;
  message.data.data32[1] = static_cast<uint32_t>(corner.x());
  message.data.data32[2] = static_cast<uint32_t>(corner.y());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_send_event(x, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x);
}

}  // namespace kvalmark::testing
