/*
 * Turns a failed run's error into one sentence: the error's own text, at most one reason in
 * brackets, and a full stop.
 */
#include "run_words.hpp"

#include <cstring>

namespace kvalmark::club {
namespace {

// Who keeps the file from the run, in words a user can act on.
std::string conflict_words(share_conflict conflict, const run_summary& summary) {
  switch (conflict) {
    case share_conflict::another_program: return "the file is in use by another program";
    case share_conflict::same_file:
      return summary.result_file + " is the same file as " + summary.rating_file;
    case share_conflict::none: break;
  }
  return {};
}

}  // namespace

std::string run_error_text(const ioerror& error, const run_summary& summary) {
  std::string text = error.what();
  // A share conflict goes before errno, so the two never share the brackets; a code with its own
  // message gets no errno text.
  if (error.conflict() != share_conflict::none) {
    text += " (" + conflict_words(error.conflict(), summary) + ")";
  } else if (error.system_errno() != 0 && !has_own_message(error.code())) {
    text += " (";
    text += std::strerror(error.system_errno());
    text += ")";
  }
  return text + ".";
}

}  // namespace kvalmark::club
