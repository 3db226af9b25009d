#include "windowlib.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QProxyStyle>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

#include "application_title.hpp"
#include "layout_rules.hpp"
#include "picture_drawings.hpp"
#include "stored_layout.hpp"

namespace kvalmark::ui {

QString application_title(const QString& program_file) {
  const std::u16string path = program_file.toStdU16String();
  QString name = QString::fromStdU16String(std::u16string(application_title_part<char16_t>(path)));
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString application_title() { return application_title(QCoreApplication::applicationFilePath()); }

void install_font_substitutes() {
  // Metric-compatible where Debian has a match, so the stored sizes still fit.
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Goudy Old Style"),
                            QStringLiteral("Goudy Bookletter 1911"));
}

namespace {

// Fusion, with a push button's focus drawn as the classic desktop drew it: a
// black line round the button, which stands out from any window colour, and
// a dotted rectangle inside its face.
class classic_style : public QProxyStyle {
 public:
  classic_style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QRect edge = option->rect.adjusted(0, 0, -1, -1);
    painter->drawRect(edge);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->drawRect(edge.adjusted(4, 4, -4, -4));
    painter->restore();
  }
};

}  // namespace

QPalette classic_palette() {
  // The light grey face Qt shows on a desktop without a theme, black texts.
  const QColor face(239, 239, 239), black(Qt::black), white(Qt::white);
  QPalette palette(black, face, face.lighter(150), face.darker(150), face.darker(130), black, white,
                   white, face);
  palette.setColor(QPalette::Shadow, face.darker(150).darker(135));
  palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
  palette.setColor(QPalette::HighlightedText, white);
  palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
  palette.setColor(QPalette::ToolTipText, black);
  palette.setColor(QPalette::Link, QColor(0, 0, 255));
  palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  // Every colour set on its own: a theme's later change of palette replaces
  // only the colours nobody set.
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      palette.setBrush(g, r, QBrush(palette.brush(g, r)));
    }
  }
  return palette;
}

void use_classic_colours(QApplication&) {
  // The layouts name system colours (the button face, the window text)
  // beside fixed ones (the red, the black texts) that were chosen against
  // the classic light ones; a dark desktop palette would put the stored black
  // on dark grey. One style everywhere, too, so the stored sizes hold.
  QApplication::setStyle(new classic_style);
  QApplication::setPalette(classic_palette());
}

void initialise_application(QApplication& app, const desktop_identity& identity) {
  use_classic_colours(app);
  app.setApplicationName(application_title());
  app.setWindowIcon(QIcon(QString::fromLatin1(identity.icon)));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(identity.desktop_id));
  install_font_substitutes();
}

int width_for_caption(const QWidget* box, const QString& caption) {
  const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  int bar_height =
      std::max(title.height(), box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box));
  // Where the window manager has framed the parent, its title bar as it is.
  if (const QWidget* parent = box->parentWidget(); parent != nullptr && parent->isVisible()) {
    bar_height = std::max(bar_height, parent->geometry().top() - parent->frameGeometry().top());
  }
  return title.horizontalAdvance(caption) + 3 * bar_height;
}

void show_error_box(QWidget* parent, const QString& message) {
  // The title initialise_application gave the application.
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                  message + QLatin1Char('.'), QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  // A message box sizes itself to its layout alone, so the caption's room
  // goes in as a row of its own.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width_for_caption(&box, box.windowTitle()), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void set_hint(QWidget* widget, const QString& hint) {
  const std::u16string text = hint.toStdU16String();
  const std::u16string_view tooltip = hint_tooltip<char16_t>(text);
  widget->setToolTip(QString::fromStdU16String(std::u16string(tooltip)));
  widget->setStatusTip(tooltip.size() < text.size() ? hint.mid(int(tooltip.size()) + 1) : hint);
}

namespace {

class top_aligner : public QObject {
 public:
  top_aligner(QWidget* panel) : QObject(panel), panel_(panel) {
    panel->parentWidget()->installEventFilter(this);
    follow();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) follow();
    return false;
  }

 private:
  void follow() { panel_->setGeometry(0, 0, panel_->parentWidget()->width(), panel_->height()); }
  QWidget* panel_;
};

int scaled(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

}  // namespace

void align_tool_bar(QWidget* panel) { new top_aligner(panel); }

namespace {

const QScreen* screen_of(const QWidget* window) {
  const QScreen* screen = window->screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

double device_pixel_ratio(const QWidget* window) {
  const QScreen* screen = screen_of(window);
  return screen == nullptr ? 1.0 : screen->devicePixelRatio();
}

double layout_scale(const QWidget* window) {
  const QScreen* screen = screen_of(window);
  return screen == nullptr ? 1.0 : screen->logicalDotsPerInch() / layout_dpi;
}

QPixmap picture_for_screen(const QString& file, const QWidget* window) {
  const double ratio = device_pixel_ratio(window);
  const int screen_dpi = static_cast<int>(std::lround(layout_scale(window) * layout_dpi * ratio));
  const picture_drawing drawing = picture_drawing_for(screen_dpi);
  QString name = file;
  if (drawing.dpi != layout_dpi) name.replace(".png", QStringLiteral("-%1.png").arg(drawing.dpi));
  QImage image(name);
  image =
      image.scaled(image.size() * drawing.factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  QPixmap picture = QPixmap::fromImage(image);
  picture.setDevicePixelRatio(ratio);
  return picture;
}

namespace {

void scale_font(QWidget* widget, double factor) {
  bool stored = false;
  const int height = widget->property("fontHeight").toInt(&stored);
  if (!stored) return;
  QFont font = widget->font();
  font.setPixelSize(font_pixel_height(height, factor));
  // Whole-pixel glyph advances, as the stored widths were measured with.
  font.setHintingPreference(QFont::PreferFullHinting);
  widget->setFont(font);
}

// The stored picture a label shows, found among the stored pictures by its
// pixels: the layout names it, and Qt keeps no name with a pixmap.
QString stored_picture_of(const QLabel* label) {
  const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  for (QDirIterator it(QStringLiteral(":/ui"), {QStringLiteral("*.png")}); it.hasNext();) {
    const QString file = it.next();
    if (QImage(file).convertToFormat(QImage::Format_ARGB32) == shown) return file;
  }
  return {};
}

// A picture is shown as drawn for the screen's resolution, never enlarged by
// a factor that is not whole.
void draw_picture_for_screen(QWidget* control) {
  auto* label = qobject_cast<QLabel*>(control);
  if (label == nullptr || label->pixmap().isNull()) return;
  const QString file = stored_picture_of(label);
  if (!file.isEmpty()) label->setPixmap(picture_for_screen(file, label->window()));
}

void scale_geometry(QWidget* control, double factor) {
  const QRect r = control->geometry();
  control->setGeometry(scaled(r.x(), factor), scaled(r.y(), factor), scaled(r.width(), factor),
                       scaled(r.height(), factor));
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setIconSize(button->iconSize() * factor);
  }
}

// A label that sizes itself to its text must not lose the text's end or its
// descenders to rounding; word-wrapped and fixed boxes keep their size.
void fit_to_text(QLabel* label) {
  if (!label->property("autoSize").toBool()) return;
  label->resize(std::max(label->width(), label->sizeHint().width()),
                std::max(label->height(), label->fontMetrics().height()));
}

}  // namespace

namespace {

// A list view's columns at the stored widths ("columnWidths": "40 90 120").
void size_columns(QWidget* control, double factor) {
  auto* list = qobject_cast<QTreeView*>(control);
  if (list == nullptr) return;
  const QStringList widths =
      control->property("columnWidths").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // The last column too keeps its width, as a Win32 list view's does.
  list->header()->setStretchLastSection(false);
  for (int column = 0; column < widths.size(); ++column) {
    list->header()->resizeSection(column, scaled(widths[column].toInt(), factor));
  }
}

// A panel holds controls of the layout; any other control's children are its
// own parts (a list view's header, a combo box's edit box), which it lays out
// itself.
bool holds_stored_controls(const QWidget* widget) {
  const QMetaObject* type = widget->metaObject();
  return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
}

}  // namespace

QList<QWidget*> stored_controls(QWidget* window) {
  QList<QWidget*> controls;
  QList<QWidget*> parents{window};
  while (!parents.isEmpty()) {
    for (QObject* child : parents.takeFirst()->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      // A dialog it owns is a layout of its own; Qt's own parts are named qt_.
      if (control == nullptr || control->isWindow() ||
          control->objectName().startsWith(QLatin1String("qt_"))) {
        continue;
      }
      controls.append(control);
      if (holds_stored_controls(control)) parents.append(control);
    }
  }
  return controls;
}

void scale_layout(QWidget* window, double factor) {
  const bool same_size = std::abs(factor - 1.0) < 1e-6;
  scale_font(window, factor);
  for (QWidget* control : stored_controls(window)) {
    scale_font(control, factor);
    if (!same_size) scale_geometry(control, factor);
    size_columns(control, factor);
    draw_picture_for_screen(control);
    if (auto* label = qobject_cast<QLabel*>(control)) fit_to_text(label);
  }
}

namespace {

stored::anchors anchors_of(const QWidget* control) {
  const QStringList edges = control->property("anchors").toString().split(QLatin1Char('|'));
  return {.left = edges.contains(QLatin1String("left")),
          .top = edges.contains(QLatin1String("top")),
          .right = edges.contains(QLatin1String("right")),
          .bottom = edges.contains(QLatin1String("bottom"))};
}

// Keeps a control at its stored distances from the edges its anchors name,
// whenever its parent changes size.
class anchor_keeper : public QObject {
 public:
  anchor_keeper(QWidget* control, QSize stored_room, double factor)
      : QObject(control),
        control_(control),
        box_{control->x(), control->y(), control->width(), control->height()},
        held_(anchors_of(control)),
        room_(stored_room),
        factor_(factor) {
    control->parentWidget()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) follow();
    return false;
  }

 private:
  void follow() {
    const QWidget* parent = control_->parentWidget();
    const auto box =
        stored::anchored(box_, held_, room_.width(), room_.height(), parent->width(),
                         parent->height(), [this](int length) { return scaled(length, factor_); });
    control_->setGeometry(box.x, box.y, box.width, box.height);
  }

  QWidget* control_;
  stored::rect box_;
  stored::anchors held_;
  QSize room_;
  double factor_;
};

}  // namespace

void follow_anchors(QWidget* window, double factor) {
  const QSize client = window->property("clientSize").toSize();
  for (QWidget* control : stored_controls(window)) {
    if (!control->property("anchors").isValid()) continue;
    // The client area holds the window's stored size, a panel its own.
    QWidget* parent = control->parentWidget();
    const bool in_client = parent == window || parent->parentWidget() == window;
    new anchor_keeper(control, in_client ? client : parent->size(), factor);
  }
}

void show_rows(QTreeWidget* list, const QList<QStringList>& rows) {
  const std::optional<std::size_t> kept = selected_row(list);
  list->clear();
  for (const QStringList& row : rows) list->addTopLevelItem(new QTreeWidgetItem(row));
  if (kept && !rows.isEmpty()) select_row(list, std::min<std::size_t>(*kept, rows.size() - 1));
}

std::optional<std::size_t> selected_row(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  if (item == nullptr) return std::nullopt;
  return static_cast<std::size_t>(list->indexOfTopLevelItem(item));
}

void select_row(QTreeWidget* list, std::size_t row) {
  if (row >= static_cast<std::size_t>(list->topLevelItemCount())) return;
  list->setCurrentItem(list->topLevelItem(static_cast<int>(row)));
  list->scrollToItem(list->currentItem());
}

}  // namespace kvalmark::ui
