#pragma once

#include <QDialog>

class QKeyEvent;

namespace kvalmark::ui {

// A fixed-size dialog shown modally: centred on the screen at its first
// showing only, closed by its default button (result 1) or by the close box or
// Alt+F4 (result 2); Escape does nothing where there is no cancel button, and
// closes as the close box does where there is one.
// Its title bar asks for a close box only; where the window system draws a
// minimise box regardless, a minimised dialog is shown again at once, so the
// blocked main window is never left alone on screen, nor nothing at all.
class modal_dialog : public QDialog {
 public:
  static constexpr int closed_by_frame = 2;
  enum class escape_key { ignored, closes };

  // `main_window` becomes the transient parent, which a window manager keeps
  // below the dialog.
  explicit modal_dialog(QWidget* main_window = nullptr, escape_key escape = escape_key::ignored);
  int exec() override;

 protected:
  // Fixes the client size from the stored layout and scales it to the screen.
  void fit_to_client(QSize stored);
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void centre_on_screen();
  QMargins frame_in_device_pixels() const;
  void watch_for_minimising();
  void bring_back();
  escape_key escape_;
  bool placed_ = false;
  bool centring_ = false;   // from the first showing until it is active
  QMargins centred_frame_;  // the frame it was centred with, in device pixels
};

}  // namespace kvalmark::ui
