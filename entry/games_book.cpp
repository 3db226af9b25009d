#include "games_book.hpp"

#include <ctime>
#include <utility>

namespace kvalmark::entry {

namespace {
edit_outcome not_yet() { return {false, "Not available yet.", {}, false}; }
}  // namespace

games_book::games_book(fileops& ops, std::function<void(const std::string& path)> open_page) {
  (void)ops;
  (void)open_page;
}

bool games_book::refresh() { return false; }
const std::string& games_book::problem() const {
  static const std::string none;
  return none;
}
std::vector<game_row> games_book::game_rows() const { return {}; }
std::vector<member_row> games_book::member_rows() const { return {}; }
std::vector<std::string> games_book::completions(std::string_view) const { return {}; }
std::string games_book::status_line() const { return {}; }
rating_file_state games_book::rating_state() const { return rating_file_state::absent; }
game_entry games_book::entry_of(std::size_t) const { return {}; }
edit_outcome games_book::add_game(const game_entry&) { return not_yet(); }
edit_outcome games_book::change_game(std::size_t, const game_entry&) { return not_yet(); }
edit_outcome games_book::delete_game(std::size_t) { return not_yet(); }
edit_outcome games_book::add_member(std::string_view, std::int32_t) { return not_yet(); }
edit_outcome games_book::rename_member(std::size_t, std::string_view) { return not_yet(); }
edit_outcome games_book::set_rating(std::size_t, std::int32_t) { return not_yet(); }
edit_outcome games_book::remove_member(std::size_t) { return not_yet(); }
bool games_book::can_undo() const { return false; }
bool games_book::can_redo() const { return false; }
std::string games_book::undo_text() const { return {}; }
std::string games_book::redo_text() const { return {}; }
edit_outcome games_book::undo() { return not_yet(); }
edit_outcome games_book::redo() { return not_yet(); }
edit_outcome games_book::write_rating_file() { return not_yet(); }
calculate_outcome games_book::calculate() { return {}; }
edit_outcome games_book::next_period(const std::string&) { return not_yet(); }
edit_outcome games_book::import_rating_file(std::vector<std::string>&) { return not_yet(); }
edit_outcome games_book::export_list(const std::string&, bool, bool) { return not_yet(); }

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

}  // namespace kvalmark::entry
