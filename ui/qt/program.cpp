/*
 * Builds the program's windows and supplies the constants start-up works from; the picture
 * registration stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
 */
#include "program.hpp"

#include "program_identity.hpp"

// The pictures live in a static library, so its resources are registered by hand.
static void register_kvalmark_pictures() { Q_INIT_RESOURCE(kvalmark); }

namespace kvalmark::ui {

// SDIAppForm is declared first, so it is already built when the dialogs take its address; the body
// then hands it both finished dialogs.
program::program() : AboutBox1(&SDIAppForm), AboutBox2(&SDIAppForm) {
  SDIAppForm.open_dialogs_with(AboutBox1, AboutBox2);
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

// The object is static, so the returned reference stays valid for the whole run.
const program_start& kvalmark_start() {
  static constexpr program_start start{
      .on_start_message = say_no_display<no_display_message>,
      .register_pictures = register_kvalmark_pictures,
      .identity = {.icon = ":/ui/kvalmark-icon.png", .desktop_id = desktop_file_name}};
  return start;
}

}  // namespace kvalmark::ui
