#pragma once

// The little the windows need beyond plain Qt Widgets: the application title,
// the error box for a failed handler, hints, layouts stored at 120 pixels per
// inch, and substitutes for the fonts the layouts name.

#include <QString>

#include "layout_rules.hpp"

#include <exception>
#include <utility>

class QApplication;
class QWidget;

namespace kvalmark::ui {


// The program file's name without its folder and without everything from its
// first full stop on, every character after the first in lower case.
QString application_title(const QString& program_file);
// The title of this process, from its program file.
QString application_title();

// Sets up what every window relies on: title, icon, desktop entry and font
// substitutes.
void initialise_application(QApplication& app);

// Maps the layouts' font families onto Debian's fonts.
void install_font_substitutes();

// A modal box with the message and a full stop, the title as caption, the
// stop icon and one OK button.
void show_error_box(QWidget* parent, const QString& message);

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
void align_to_top(QWidget* panel);

// The factor from the stored layout to this screen: its logical resolution
// over 120 pixels per inch.
double layout_scale(const QWidget* window);

// Screen pixels per Qt pixel, for what must keep its size on the screen itself.
double device_pixel_ratio(const QWidget* window);

// Scales the positions and sizes of every control inside `window` by
// `factor`, and gives the window and each control that stores a character
// height (the property "fontHeight") its font at that scale.
void scale_layout(QWidget* window, double factor);

}  // namespace kvalmark::ui
