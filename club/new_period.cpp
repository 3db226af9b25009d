/*
 * Closes a rating period by archiving its files in a folder and rewriting the working files from
 * those copies. start_new_period makes its refusals first, then writes the journal, copies, and
 * calls complete; finish_half_done_period reads the journal after a crash and joins the same path
 * at the copying or just after it. The journal names the folder and, by its second line, tells
 * whether the copies are whole. Until that mark stands the working files are untouched; from then
 * on names and ratings are read from the folder alone.
 */
#include "new_period.hpp"

#include <ctime>

#include "calculation.hpp"
#include "club_files.hpp"
#include "file_io.hpp"
#include "ioerror.hpp"
#include "rating_check.hpp"
#include "rating_file.hpp"

namespace kvalmark::club {
namespace {

const char* const period_files[] = {club_file_name, games_file_name, rating_file_name,
                                    result_file_name};
constexpr std::string_view copied_mark = "copied";

std::string in_folder(const std::string& folder, const char* name) { return folder + "/" + name; }

bool exists(fileops& ops, const std::string& path) {
  entry_status status;
  if (const file_error error = ops.inspect(path, status)) fail_on_file(path, error);
  return status.exists;
}

[[noreturn]] void refuse(const char* file, const std::string& message) {
  throw club_error(file, 0, message);
}

void write_journal(fileops& ops, const std::string& folder, bool copied) {
  replace_whole_file(ops, period_journal_name,
                     folder + "\r\n" + (copied ? std::string(copied_mark) + "\r\n" : ""));
}

// The period's files as they are, into its folder, each synced.
void copy_into(fileops& ops, const std::string& folder) {
  // After a crash during copying the folder is there already, so a failure to make it is let pass
  // where the name is a directory; the copies in it are then replaced.
  if (const file_error error = ops.make_directory(folder)) {
    entry_status status;
    ops.inspect(folder, status);
    if (!status.directory) fail_on_file(folder, error);  // not one begun before
  }
  for (const char* name : period_files) {
    // An absent file is left out; complete later tells a period without CLUB.TXT by the missing
    // copy.
    if (const auto bytes = read_whole_file(ops, name)) {
      replace_whole_file(ops, in_folder(folder, name), *bytes);
    }
  }
  // Written last, for the mark says that the copies are whole: set sooner, a crash could leave
  // complete building from an incomplete folder.
  write_journal(ops, folder, true);
}

// From the folder's copies on, so that every step may be made again after a
// crash and gives the same: the club at its new ratings, no games, RATING.TXT
// of names and ratings, each put in place; RESULTAT.TXT moved last.
period_outcome complete(fileops& ops, const std::string& folder) {
  const auto rating = read_whole_file(ops, in_folder(folder, rating_file_name));
  if (!rating)
    refuse(period_journal_name, "the period's folder " + folder + " holds no RATING.TXT");
  const auto club_bytes = read_whole_file(ops, in_folder(folder, club_file_name));
  club_data next;
  next.has_games_file = true;
  std::vector<member> players;
  if (club_bytes) {
    next.encoding = encoding_of(ops, {*rating, *club_bytes});
    players = parse_club(*club_bytes, next.encoding);
  } else {
    next.encoding = encoding_of(ops, {*rating});
    for (auto& p : read_records(*rating)) players.push_back({p.rating, std::move(p.name)});
  }
  next.members = rated_anew(*rating, players);
  if (club_bytes) {
    // The new texts are all written beside the old files before the first is put in place, so a
    // failure in writing leaves the working files as they were.
    write_beside(ops, club_file_name, club_text(next.members));
    write_beside(ops, games_file_name, "");
  }
  write_beside(ops, rating_file_name, rating_text(next));
  if (club_bytes) {
    put_in_place(ops, club_file_name);
    put_in_place(ops, games_file_name);
  }
  put_in_place(ops, rating_file_name);
  // A repeat after a crash may find the file moved already; then only the journal is left to
  // remove.
  if (exists(ops, result_file_name)) {
    if (const file_error error =
            ops.replace(result_file_name, in_folder(folder, result_file_name))) {
      fail_on_file(result_file_name, error);
    }
  }
  if (const file_error error = ops.remove(period_journal_name)) {
    fail_on_file(period_journal_name, error);
  }
  return {folder, next.members.size(), false};
}

// A folder name of the working folder's own: no path, nothing a system
// takes for something else.
void check_folder_name(const std::string& name) {
  // Separators and the colon could lead out of the working folder, Windows allows no wildcards in
  // names, and it drops a blank or dot at the end, so the folder would bear another name than the
  // journal's.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("/\\:*?\"<>|") == std::string::npos && name.back() != ' ' &&
                     name.back() != '.';
  bool control = false;
  // Compared as unsigned, since a byte above 127 may be negative as a char. A line break, also a
  // control byte, would split the name over two lines of the journal.
  for (const char c : name) control = control || static_cast<unsigned char>(c) < 32;
  if (!plain || control) {
    throw club_error("\"" + name + "\" cannot name a folder here; give a plain name");
  }
}

std::string free_folder(fileops& ops, const std::optional<std::string>& name,
                        const std::string& today) {
  if (name) {
    check_folder_name(*name);
    if (exists(ops, *name)) refuse(name->c_str(), "it exists already; give another name");
    return *name;
  }
  for (int n = 1;; ++n) {
    const std::string folder = n == 1 ? today : today + "-" + std::to_string(n);
    if (!exists(ops, folder)) return folder;
  }
}

// A run holds neither file now; a run that starts later finds RATING.TXT
// whole, the old one or the new.
void refuse_held(fileops& ops) {
  for (const char* name : {rating_file_name, result_file_name}) {
    file_handle held = no_file;
    if (const file_error error = ops.hold(name, held)) {
      if (error.code == iocode::file_not_found) continue;
      fail_on_file(name, error);
    }
    ops.close(held);
  }
}

void refuse_unfinished(fileops& ops) {
  const auto rating = read_whole_file(ops, rating_file_name);
  if (!rating) refuse(rating_file_name, "File not found; write it with 'kvalmark-cli rate' first");
  if (const auto club = load_club(ops, {*rating})) {
    if (club->games.empty()) {
      refuse(games_file_name, "it holds no game; a period needs its games before it ends");
    }
    if (rating_text(*club) != *rating) {
      refuse(rating_file_name,
             "it is not what CLUB.TXT and GAMES.TXT make; run 'kvalmark-cli rate' first");
    }
  } else {
    // Without the club's files even an unknown opponent stops the period, though import lets one
    // pass.
    const auto checked = check_rating_file(*rating, encoding_of(ops, {*rating}));
    if (!checked.findings.empty()) {
      refuse(rating_file_name, "the check finds something in it; run 'kvalmark-cli check' first");
    }
    if (checked.game_lines == 0) {
      refuse(rating_file_name, "it holds no game; a period needs its games before it ends");
    }
  }
  const auto result = read_whole_file(ops, result_file_name);
  if (!result || *result != run_in_memory(*rating)) {
    refuse(result_file_name,
           "it is not what a run of RATING.TXT gives; run 'kvalmark-cli rate' first");
  }
}

}  // namespace

std::optional<period_outcome> finish_half_done_period(fileops& ops) {
  const auto journal = read_whole_file(ops, period_journal_name);
  if (!journal) return std::nullopt;
  const auto lines = lines_of(*journal);
  if (lines.empty()) refuse(period_journal_name, "it names no folder; see what it holds");
  const std::string folder(lines[0].text);
  // Copying again is right only while the mark is missing, when the working files are still the
  // old period's. After the mark they may be replaced already, and copying them would overwrite
  // the archive with the new period's files.
  if (lines.size() < 2 || lines[1].text != copied_mark) copy_into(ops, folder);
  auto outcome = complete(ops, folder);
  outcome.finished_earlier = true;
  return outcome;
}

period_outcome start_new_period(fileops& ops, const std::optional<std::string>& name,
                                const std::string& today) {
  // The checks come before the journal is written, for once it stands finish_half_done_period will
  // carry the period through.
  refuse_unfinished(ops);
  const std::string folder = free_folder(ops, name, today);
  refuse_held(ops);
  write_journal(ops, folder, false);
  copy_into(ops, folder);
  return complete(ops, folder);
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace kvalmark::club
