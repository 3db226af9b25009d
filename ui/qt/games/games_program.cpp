/*
 * Puts the games program together and supplies what start-up and the book need from it. The
 * constructor builds the book, the main window on it and the dialogs under that window, then hands
 * the dialogs to the window. open_page() is given to the book as its way of showing a page, and
 * games_start() bundles the program's message, pictures and identity for start-up.
 */
#include "games_program.hpp"

#include <QApplication>
#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "games_texts.hpp"
#include "program_identity.hpp"

// The pictures live in a static library, so its resources are registered by hand.
static void register_games_pictures() { Q_INIT_RESOURCE(games); }

namespace kvalmark::ui {

// The members are built in the order they are declared, so the book and GamesForm exist before
// anything refers to them. The dialogs are Qt children of GamesForm but also members here: they
// must be destroyed first, which takes them off its child list, or it would delete them itself.
games_program::games_program(fileops& ops)
    : book(ops, open_page),
      GamesForm(book),
      PlayersForm(book, &GamesForm),
      NewcomerForm(&GamesForm),
      FindingsForm(&GamesForm),
      GamesHelpForm(&GamesForm),
      GamesAboutForm(&GamesForm) {
  GamesForm.open_dialogs_with({.players = &PlayersForm,
                               .newcomer = &NewcomerForm,
                               .findings = &FindingsForm,
                               .help = &GamesHelpForm,
                               .about = &GamesAboutForm});
}

void open_page(const std::string& path) {
  // A relative path is resolved against the working directory, since a file URL needs a full one:
  // list.html in /tmp/club becomes /tmp/club/list.html.
  const QString page =
      QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  const QByteArray hook = qgetenv("KVALMARK_OPEN_PAGE");
  // A variable that is set but empty counts as unset, and the browser is used.
  if (hook.isEmpty()) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page))) {
      QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(),
                           QString::fromStdString(games_texts::with_name(
                               games_texts::page_not_opened, page.toStdString())));
    }
    return;
  }
  QFile file(QFile::decodeName(hook));
  // Append keeps the lines of earlier calls, so the file gathers one page per line in the order
  // they were opened.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    file.write(QFile::encodeName(page) + '\n');
  }
}

const char* games_usage_text() {
  return "Usage: kvalmark-games [--help] [--version]\n"
         "\n"
         "Opens the Kvalmark games window, in which the period's games are entered by\n"
         "the players' names. It keeps the club in CLUB.TXT and the games in GAMES.TXT\n"
         "in the working directory, writes RATING.TXT from them and calculates the\n"
         "new ratings into RESULTAT.TXT. kvalmark-cli does the same on a terminal.\n"
         "\n"
         "Qt's own options, such as -platform and -display, are taken as well.\n";
}

const program_start& games_start() {
  // Static, so the returned reference stays valid for the whole run. The message is a template
  // argument, which requires a constant with static storage such as games_no_display_message.
  static constexpr program_start start{
      .on_start_message = say_no_display<games_no_display_message>,
      .register_pictures = register_games_pictures,
      .identity = {.icon = ":/ui/kvalmark-games-icon.png", .desktop_id = games_desktop_file_name}};
  return start;
}

}  // namespace kvalmark::ui
