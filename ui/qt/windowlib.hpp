#pragma once

// The little the windows of both window programs need beyond plain Qt
// Widgets: the application title, the error box for a failed handler, hints,
// layouts stored at 120 pixels per inch, and substitutes for the fonts the
// layouts name.

#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "layout_rules.hpp"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

class QApplication;
class QTreeWidget;
class QWidget;

namespace kvalmark::ui {

// The program file's name without its folder and without everything from its
// first full stop on, every character after the first in lower case.
QString application_title(const QString& program_file);
// The title of this process, from its program file.
QString application_title();

// What tells one window program from another on the desktop.
struct desktop_identity {
  const char* icon;        // the windows' icon, a resource (":/ui/kvalmark-icon.png")
  const char* desktop_id;  // the desktop entry's id, which pairs the windows with their launcher
};

// Sets up what every window relies on: title, icon, desktop entry, the
// classic colours and font substitutes.
void initialise_application(QApplication& app, const desktop_identity& identity);

// The classic light palette, and the style it is drawn with, whatever the
// desktop's theme.
void use_classic_colours(QApplication& app);
QPalette classic_palette();

// Maps the layouts' font families onto Debian's fonts.
void install_font_substitutes();

// A modal box with the message and a full stop, the title as caption, the
// stop icon and one OK button.
void show_error_box(QWidget* parent, const QString& message);

// The least width of a box whose title bar shows `caption` whole: the
// caption in the platform's title font (the application font where it names
// none) and room for three title-bar buttons, each as wide as the bar is high.
int width_for_caption(const QWidget* box, const QString& caption);

// Runs an event handler; an error it raises is shown in the error box and
// the event loop carries on.
template <typename Handler>
void run_handler(QWidget* parent, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    show_error_box(parent, QString::fromLocal8Bit(error.what()));
  }
}

// "tooltip|status text": the part before the first "|" is the tooltip.
void set_hint(QWidget* widget, const QString& hint);

// Keeps `panel` as wide as its parent, along the parent's top edge.
void align_tool_bar(QWidget* panel);

// The factor from the stored layout to this screen: its logical resolution
// over 120 pixels per inch.
double layout_scale(const QWidget* window);

// Screen pixels per Qt pixel, for what must keep its size on the screen itself.
double device_pixel_ratio(const QWidget* window);

// The stored picture `file` (":/ui/logo.png") as drawn for the resolution of
// `window`'s screen, each of its pixels a whole number of the screen's.
QPixmap picture_for_screen(const QString& file, const QWidget* window);

// The controls the stored layout of `window` names: its children, and those
// of its panels, never a control's own parts nor a window it owns.
QList<QWidget*> stored_controls(QWidget* window);

// Scales the positions and sizes of every stored control of `window` by
// `factor`, a list view's columns too, and gives the window and each control
// that stores a character height (the property "fontHeight") its font at
// that scale.
void scale_layout(QWidget* window, double factor);

// From now on each control whose layout names its anchors (the property
// "anchors": "left|top|right|bottom") keeps its stored distances to those
// edges of its parent, at `factor`, whenever the parent is resized. Called
// before scale_layout, while the controls are as stored.
void follow_anchors(QWidget* window, double factor);

// A list view in report form: its rows, a text for each column, shown anew
// with the selection kept where the row is still there; the row selected.
void show_rows(QTreeWidget* list, const QList<QStringList>& rows);
std::optional<std::size_t> selected_row(const QTreeWidget* list);
void select_row(QTreeWidget* list, std::size_t row);

}  // namespace kvalmark::ui
