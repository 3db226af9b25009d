#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace kvalmark::ui {

// Asks the window system for a title bar with a close box only on `dialog`,
// beyond what Qt's window flags already ask. Call it once the dialog has its
// native window and before it is first shown.
void ask_for_close_box_only(QWidget* dialog);

// The frame the X window manager keeps around `window`, as the manager itself
// reports it, in device pixels; nullopt off X or before the manager has taken
// the window. Qt's own frame geometry is a guess from its last events, which
// under load can still be the bare client's after the window is framed.
std::optional<QMargins> frame_extents(const QWidget* window);

// Whether the windows are on a Wayland compositor, where a client can neither
// remove the title bar's boxes of Qt's own decoration nor restore a window the
// compositor has minimised, only show it anew.
bool on_wayland();

}  // namespace kvalmark::ui
