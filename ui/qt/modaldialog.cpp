#include "modaldialog.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "dialogframe.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {

modal_dialog::modal_dialog(QWidget* main_window, escape_key escape)
    : QDialog(main_window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      escape_(escape) {
  setModal(true);
}

void modal_dialog::fit_to_client(QSize stored) {
  const double factor = layout_scale(this);
  follow_anchors(this, factor);
  scale_layout(this, factor);
  setFixedSize(static_cast<int>(std::lround(stored.width() * factor)),
               static_cast<int>(std::lround(stored.height() * factor)));
}

QMargins modal_dialog::frame_in_device_pixels() const {
  if (const auto extents = frame_extents(this)) return *extents;
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins logical(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
  return logical * devicePixelRatio();
}

void modal_dialog::centre_on_screen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // In the screen's own pixels, where the manager's frame is whole pixels at
  // any scale.
  const qreal ratio = devicePixelRatio();
  centred_frame_ = frame_in_device_pixels();
  const QSize outer = (QSizeF(size()) * ratio).toSize().grownBy(centred_frame_);
  const QSize area = (QSizeF(screen->geometry().size()) * ratio).toSize();
  const QPoint corner(std::max(0, (area.width() - outer.width()) / 2),
                      std::max(0, (area.height() - outer.height()) / 2));
  const QPoint client = corner + QPoint(centred_frame_.left(), centred_frame_.top());
  // The client's own place, so that Qt does not add a frame of its own guess.
  setGeometry(QRect((QPointF(client) / ratio).toPoint(), size()));
}

bool modal_dialog::event(QEvent* event) {
  // An X window manager frames the dialog only once it is mapped, so the
  // first centring knew its client size alone: once it is active, and framed,
  // centre it again by its outer size.
  if (event->type() == QEvent::WindowActivate && centring_) {
    centring_ = false;
    if (frame_in_device_pixels() != centred_frame_) centre_on_screen();
  }
  return QDialog::event(event);
}

int modal_dialog::exec() {
  if (!placed_) {
    placed_ = true;
    centring_ = true;
    winId();  // a native window first: some platforms know its frame from then on
    ask_for_close_box_only(this);
    watch_for_minimising();
    centre_on_screen();
  }
  if (auto* ok = findChild<QPushButton*>(QStringLiteral("OKButton"))) ok->setFocus();
  const QPointer<QWidget> active_before = QApplication::activeWindow();
  const int result = QDialog::exec();
  if (active_before && active_before != this) active_before->activateWindow();
  return result;
}

void modal_dialog::watch_for_minimising() {
  // From the window system's side too: an X window manager's box, or Qt's own
  // title bar on Wayland, which minimises the window without telling the widget.
  connect(windowHandle(), &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
    if (state == Qt::WindowMinimized && isVisible()) {
      QTimer::singleShot(0, this, &modal_dialog::bring_back);
    }
  });
}

void modal_dialog::bring_back() {
  if (!isVisible()) return;
  if (on_wayland()) {
    // A compositor keeps a minimised surface until the client maps it anew.
    // QWidget's own hide and show, as QDialog's would end the modal loop.
    QWidget::setVisible(false);
    QWidget::setVisible(true);
  } else {
    showNormal();  // an X window manager brings the main window back with it
  }
  raise();
  activateWindow();
}

void modal_dialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && escape_ == escape_key::ignored) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void modal_dialog::reject() { done(closed_by_frame); }

}  // namespace kvalmark::ui
