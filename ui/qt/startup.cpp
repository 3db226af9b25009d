#include "startup.hpp"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

const char* usage_text() {
  return "Usage: kvalmark [--help] [--version]\n"
         "\n"
         "Opens the Kvalmark window. Its button \"Calculate rating\" reads RATING.TXT in\n"
         "the working directory, writes every player ranked by new rating to\n"
         "RESULTAT.TXT in the same directory and ends the program.\n"
         "kvalmark-cli does the same run on a terminal.\n"
         "\n"
         "Qt's own options, such as -platform and -display, are taken as well.\n";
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

void on_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(no_display_message, stderr);
    std::fflush(stderr);
    std::_Exit(1);  // Qt is half built: nothing may run its destructors now
  }
  const QString line = qFormatLogMessage(type, context, text) + QLatin1Char('\n');
  std::fputs(line.toLocal8Bit().constData(), stderr);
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

platform_start_guard::platform_start_guard() { qInstallMessageHandler(on_message); }

platform_start_guard::~platform_start_guard() { qInstallMessageHandler(nullptr); }

}  // namespace kvalmark::ui
