#include "dialogframe.hpp"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kvalmark::ui {

namespace {

template <typename Reply>
using reply_ptr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
reply_ptr<Reply> owned(Reply* reply) {
  return reply_ptr<Reply>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t* x, const char* name) {
  const auto reply = owned(xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QByteArray property_bytes(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type) {
  const auto reply = owned(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 1024), nullptr));
  if (!reply || reply->type != type) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

// The name the running window manager gives itself (_NET_WM_NAME on its
// _NET_SUPPORTING_WM_CHECK window), empty where none says.
QByteArray window_manager_name(xcb_connection_t* x, xcb_window_t root) {
  const QByteArray check =
      property_bytes(x, root, intern(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() != sizeof(xcb_window_t)) return {};
  xcb_window_t manager;
  std::memcpy(&manager, check.constData(), sizeof manager);
  return property_bytes(x, manager, intern(x, "_NET_WM_NAME"), intern(x, "UTF8_STRING"));
}

xcb_window_t root_of(xcb_connection_t* x, xcb_window_t window) {
  const auto reply = owned(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
  return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void ask_for_close_box_only(QWidget* dialog) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* x = x11->connection();
  const auto window = static_cast<xcb_window_t>(dialog->winId());
  // Qt's Motif hints already leave out the minimise and maximise functions,
  // which most window managers honour. Openbox ignores those two on purpose
  // and takes its boxes from the window type alone: a toolbar window gets no
  // minimise or maximise box, and the dialog type after it keeps the meaning
  // for anything that reads on. Only there, as other managers may treat a
  // toolbar otherwise.
  if (window_manager_name(x, root_of(x, window)) != "Openbox") return;
  const xcb_atom_t types[] = {intern(x, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                              intern(x, "_NET_WM_WINDOW_TYPE_DIALOG"),
                              intern(x, "_NET_WM_WINDOW_TYPE_NORMAL")};
  xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, intern(x, "_NET_WM_WINDOW_TYPE"),
                      XCB_ATOM_ATOM, 32, 3, types);
  xcb_flush(x);
}

std::optional<QMargins> frame_extents(const QWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return std::nullopt;
  xcb_connection_t* x = x11->connection();
  const QByteArray extents = property_bytes(x, static_cast<xcb_window_t>(window->winId()),
                                            intern(x, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
  std::uint32_t sides[4];  // left, right, top, bottom
  if (extents.size() != sizeof sides) return std::nullopt;
  std::memcpy(sides, extents.constData(), sizeof sides);
  return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                  static_cast<int>(sides[1]), static_cast<int>(sides[3]));
}

}  // namespace kvalmark::ui
