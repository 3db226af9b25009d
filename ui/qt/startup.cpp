#include "startup.hpp"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "windowlib.hpp"

namespace kvalmark::ui {

start_request read_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) break;
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return start_request::help;
    if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
      return start_request::version;
    }
  }
  return start_request::windows;
}

namespace {

// The platform Qt will try: the -platform option, else QT_QPA_PLATFORM.
QByteArray chosen_platform(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return argv[i + 1];
    }
  }
  return qgetenv("QT_QPA_PLATFORM");
}

bool names_display(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) {
      return true;
    }
  }
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

bool display_named(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
  // Offscreen, VNC, EGLFS and the like know for themselves whether they can start.
  const QByteArray platform = chosen_platform(argc, argv);
  const bool needs_display =
      platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
  return !needs_display || names_display(argc, argv);
#else
  (void)argc;
  (void)argv;
  return true;
#endif
}

std::optional<int> answer_on_terminal(int argc, char** argv, const terminal_words& words) {
  switch (read_command_line(argc, argv)) {
    case start_request::help: std::fputs(words.usage, stdout); return 0;
    case start_request::version: std::printf("%s\n", words.version); return 0;
    case start_request::windows: break;
  }
  if (!display_named(argc, argv)) {
    std::fputs(words.no_display, stderr);
    return 1;
  }
  return std::nullopt;
}

namespace detail {

void give_up_starting(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
  std::_Exit(1);  // Qt is half built: nothing may run its destructors now
}

void pass_on_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const QString line = qFormatLogMessage(type, context, text) + QLatin1Char('\n');
  std::fputs(line.toLocal8Bit().constData(), stderr);
}

}  // namespace detail

platform_start_guard::platform_start_guard(QtMessageHandler handler) {
  qInstallMessageHandler(handler);
}

platform_start_guard::~platform_start_guard() { qInstallMessageHandler(nullptr); }

void choose_scaling() {
  // A ratio of 1.25 at 120 pixels per inch would put every stored edge on a
  // quarter pixel; whole ratios keep them whole, and at 120 the layouts come
  // out exactly as stored. Wayland's whole output scales pass unchanged.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

std::unique_ptr<QApplication> start_application(int& argc, char** argv,
                                                const program_start& program) {
  choose_scaling();
  auto app = [&argc, argv, &program] {
    const platform_start_guard guard(program.on_start_message);
    return std::make_unique<QApplication>(argc, argv);
  }();
  program.register_pictures();
  initialise_application(*app, program.identity);
  return app;
}

}  // namespace kvalmark::ui
