#pragma once

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace kvalmark::testing
