/*
 * Checks a hand-made RATING.TXT against itself and turns it into club data that import can write
 * as CLUB.TXT and GAMES.TXT. The checker reads the records through a run, then takes four steps
 * that each need the one before: members and their lookups, an opponent for the game lines, the
 * pairing of two members' lines into one game, and one order for the games. The steps share places
 * instead of copies: a member's in players_, a line's in refs_, a game's in games_. What looks
 * wrong is noted as a finding and the work goes on; import then decides what to refuse.
 */
#include "rating_check.hpp"

#include <algorithm>
#include <map>
#include <queue>
#include <unordered_map>

#include "file_io.hpp"
#include "rating_file.hpp"

namespace kvalmark::club {
namespace {

using kind = finding::kind;

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

game_result result_for_white(char mark) {
  return mark == '1'   ? game_result::white_wins
         : mark == '0' ? game_result::black_wins
                       : game_result::draw;
}

char mirrored(char mark) { return mark == '1' ? '0' : mark == '0' ? '1' : mark; }

const char* as_noun(char mark) { return mark == '1' ? "win" : mark == '0' ? "loss" : "draw"; }

// One game line and whom it was found to be against.
struct game_ref {
  std::size_t player;
  const read_game* line;
  std::optional<std::size_t> opponent;
  bool paired = false;
};

class checker {
 public:
  checker(std::string_view bytes, text_encoding encoding)
      : players_(read_records(bytes, &warnings_)), encoding_(encoding) {}

  check_outcome run() {
    outcome_.club.encoding = encoding_;
    outcome_.club.has_games_file = true;
    outcome_.players = players_.size();
    for (const auto& w : warnings_) note(kind::read_otherwise, w.line, warning_text(w));
    take_members();
    resolve_opponents();
    pair_games();
    order_games();
    // Stable, so that findings on one line stay in the order they were noted, the run's own
    // warnings first.
    std::stable_sort(outcome_.findings.begin(), outcome_.findings.end(),
                     [](const finding& a, const finding& b) { return a.line < b.line; });
    return std::move(outcome_);
  }

 private:
  void note(kind what, std::int64_t line, std::string text) {
    outcome_.findings.push_back({what, line, std::move(text)});
  }

  std::string lines_of_record(std::size_t p) const {
    const auto& player = players_[p];
    return "lines " + std::to_string(player.line) + " to " + std::to_string(player.close_line);
  }

  void take_members() {
    std::unordered_map<std::string, std::size_t> by_key;
    for (std::size_t p = 0; p < players_.size(); ++p) {
      const auto& player = players_[p];
      outcome_.club.members.push_back({player.rating, player.name});
      if (const auto fault = name_fault(player.name, encoding_)) {
        note(kind::name_refused, player.line, quoted(player.name) + ": " + *fault);
      }
      // The key also takes a run of blanks as one, so it finds twins that by_folded_ keeps apart.
      // The first holder of a key stays, and a third namesake is reported against that one too.
      const auto [first, fresh] = by_key.emplace(name_key(player.name, encoding_), p);
      if (!fresh) {
        note(kind::name_twice, player.line,
             quoted(player.name) + " is, case and blanks aside, the name on line " +
                 std::to_string(players_[first->second].line) + " too");
      }
      by_folded_.emplace(folded(player.name, encoding_), p);  // the first of a name
      by_rating_.emplace(player.rating, p);
      outcome_.game_lines += player.games.size();
    }
  }

  // The member whose name is the longest one the text begins with, case
  // aside, ending where a word does.
  std::optional<std::size_t> named_in(std::string_view rest) const {
    const std::string text = folded(trimmed(rest), encoding_);
    // Tries the whole text, then ever shorter beginnings. With members "A" and "A B", the text "a
    // b round 2" fails as a whole and as "a b round", then finds "A B" before "A" is tried.
    for (std::size_t end = text.size(); end > 0; --end) {
      if (end < text.size() && text[end] != ' ' && text[end] != '\t') continue;
      const auto found = by_folded_.find(text.substr(0, end));
      if (found != by_folded_.end()) return found->second;
    }
    return std::nullopt;
  }

  void resolve_opponents() {
    for (std::size_t p = 0; p < players_.size(); ++p) {
      for (const auto& line : players_[p].games) {
        refs_.push_back({p, &line, resolve(p, line), false});
      }
    }
  }

  // Tells who the opponent is: by name first, then by rating where the text cannot be a name. It
  // returns nothing in three cases, of which only a player from outside the club still becomes a
  // game; a line against oneself or with several candidates gives a finding and no game.
  std::optional<std::size_t> resolve(std::size_t p, const read_game& line) {
    const auto& members = outcome_.club.members;
    if (const auto named = named_in(line.rest)) {
      const member& m = members[*named];
      if (*named == p) {
        note(kind::against_oneself, line.line, quoted(m.name) + " plays himself");
        return std::nullopt;
      }
      // A stale rating is noted but the name decides, so the line can still be paired. A member's
      // rating stands on the line after his name, hence the + 1 in the message.
      if (line.opponent != m.rating) {
        note(kind::wrong_rating, line.line,
             "the opponent's rating " + std::to_string(line.opponent) + " is not " +
                 quoted(m.name) + "'s present rating " + std::to_string(m.rating) + " (line " +
                 std::to_string(players_[*named].line + 1) + ")");
      }
      return named;
    }
    const auto [first, last] = by_rating_.equal_range(line.opponent);
    const auto count = std::distance(first, last);
    const std::string rest(trimmed(line.rest));
    // A text that may be a name is one: a player from outside the club. Only
    // where there is none is the rating asked who it was.
    const bool named = !name_fault(rest, encoding_);
    // The only holder of the rating may be the player himself, who cannot be his own opponent;
    // such a line goes on to the unknown ones below.
    if (!named && count == 1 && first->second != p) {
      note(kind::guessed_opponent, line.line,
           "the opponent " + (rest.empty() ? std::string("without a name") : quoted(rest)) +
               " is taken to be " + quoted(members[first->second].name) +
               ", the only member rated " + std::to_string(line.opponent) +
               ": a guess; write his name after the rating");
      return first->second;
    }
    if (!named && count > 1) {
      std::string names;
      for (auto i = first; i != last; ++i) {
        names += (names.empty() ? "" : ", ") + quoted(members[i->second].name) + " (line " +
                 std::to_string(players_[i->second].line) + ")";
      }
      note(kind::ambiguous_opponent, line.line,
           "the opponent may be any of the members rated " + std::to_string(line.opponent) + ": " +
               names + "; write his name after the rating");
      return std::nullopt;
    }
    std::string hint;
    for (auto i = first; i != last; ++i) {
      hint += (hint.empty() ? " (rated so: " : ", ") + quoted(members[i->second].name);
    }
    if (!hint.empty()) hint += ")";
    if (named) {
      note(kind::unknown_opponent, line.line,
           "no member is named " + quoted(rest) + hint +
               "; import keeps him as a player from outside the club");
    } else {
      note(kind::unknown_opponent, line.line,
           "no member is named here or rated " + std::to_string(line.opponent) +
               "; an opponent from outside the club needs his name after the rating");
      // This second finding is what blocks import, which lets an unknown opponent alone pass. The
      // fault is there to be read, since named is false only when name_fault gave one.
      note(kind::name_refused, line.line,
           "the opponent from outside the club: " + *name_fault(rest, encoding_));
    }
    // The line is not in refs_ yet: resolve runs while its entry is being built, so the present
    // size is the place it will get. Adding to refs_ before this call returns would spoil that.
    outside_.push_back(refs_.size());
    return std::nullopt;
  }

  // A game between members stands in both records: each line is paired
  // with the first line of the other record that mirrors it.
  void pair_games() {
    std::map<std::pair<std::size_t, std::size_t>, std::vector<std::size_t>> by_pair;
    for (std::size_t r = 0; r < refs_.size(); ++r) {
      if (refs_[r].opponent) by_pair[{refs_[r].player, *refs_[r].opponent}].push_back(r);
    }
    for (auto& [pair, mine] : by_pair) {
      if (pair.first > pair.second) continue;
      auto& theirs = by_pair[{pair.second, pair.first}];
      for (const std::size_t x : mine) {
        for (const std::size_t y : theirs) {
          // Takes the first line still free with the opposite mark, so two wins against one
          // opponent need two losses in his record; a draw mirrors itself.
          if (refs_[y].paired || refs_[y].line->result != mirrored(refs_[x].line->result)) {
            continue;
          }
          refs_[x].paired = refs_[y].paired = true;
          add_game(x, y);
          break;
        }
      }
      report_unpaired(mine, theirs);
      report_unpaired(theirs, mine);
    }
    for (const std::size_t r : outside_) add_outside_game(r);
  }

  void report_unpaired(const std::vector<std::size_t>& mine,
                       const std::vector<std::size_t>& theirs) {
    for (const std::size_t x : mine) {
      if (refs_[x].paired) continue;
      const auto& ref = refs_[x];
      const auto& members = outcome_.club.members;
      const std::string& own = members[ref.player].name;
      const std::string& other = members[*ref.opponent].name;
      // Two lines that both say '1' are one quarrel, told once: the first free claim on the other
      // side is marked together with this one, so the later call with the sides exchanged skips
      // it.
      if (ref.line->result == '1') {
        const auto claim = std::find_if(theirs.begin(), theirs.end(), [&](std::size_t y) {
          return !refs_[y].paired && refs_[y].line->result == '1';
        });
        if (claim != theirs.end()) {
          note(kind::both_claim_the_win, ref.line->line,
               quoted(own) + " and " + quoted(other) + " both claim the win (line " +
                   std::to_string(refs_[*claim].line->line) + ")");
          refs_[x].paired = refs_[*claim].paired = true;
          continue;
        }
      }
      note(kind::not_mirrored, ref.line->line,
           quoted(other) + "'s record (" + lines_of_record(*ref.opponent) + ") has no " +
               as_noun(mirrored(ref.line->result)) + " against " + quoted(own) + " to match this " +
               as_noun(ref.line->result));
    }
  }

  void add_game(std::size_t x, std::size_t y) {
    // White is the player whose record comes first.
    const std::size_t white = std::min(x, y);
    const std::size_t black = std::max(x, y);
    game g;
    g.white.member = refs_[white].player;
    g.black.member = refs_[black].player;
    g.result = result_for_white(refs_[white].line->result);
    sequences_[refs_[white].player].emplace_back(refs_[white].line->line, games_.size());
    sequences_[refs_[black].player].emplace_back(refs_[black].line->line, games_.size());
    first_line_.push_back(refs_[white].line->line);
    games_.push_back(std::move(g));
  }

  // The member takes White, so his mark needs no turning; the guest has no place among the members
  // and is kept by rating and name.
  void add_outside_game(std::size_t r) {
    const auto& ref = refs_[r];
    game g;
    g.white.member = ref.player;
    g.black = {std::nullopt, ref.line->opponent, std::string(trimmed(ref.line->rest))};
    g.result = result_for_white(ref.line->result);
    sequences_[ref.player].emplace_back(ref.line->line, games_.size());
    first_line_.push_back(ref.line->line);
    games_.push_back(std::move(g));
  }

  // Every member's games in his record's order, in one list.
  void order_games() {
    std::vector<std::vector<std::size_t>> sequences;
    for (auto& [player, lines] : sequences_) {
      // Games were added pair by pair, so each member's must be sorted by line to get his record's
      // order back.
      std::sort(lines.begin(), lines.end());
      std::vector<std::size_t> sequence;
      for (const auto& [line, g] : lines) sequence.push_back(g);
      sequences.push_back(std::move(sequence));
    }
    for (const std::size_t g : common_order(sequences, first_line_)) {
      outcome_.club.games.push_back(std::move(games_[g]));
    }
  }

  // Must stay declared before players_: members are initialised in the order of their declaration,
  // and read_records fills this one while players_ is being made.
  std::vector<run_warning> warnings_;  // filled as players_ is read
  std::vector<read_player> players_;
  text_encoding encoding_;
  check_outcome outcome_;
  std::unordered_map<std::string, std::size_t> by_folded_;
  std::multimap<std::int32_t, std::size_t> by_rating_;
  std::vector<game_ref> refs_;
  std::vector<std::size_t> outside_;
  std::map<std::size_t, std::vector<std::pair<std::int64_t, std::size_t>>> sequences_;
  std::vector<game> games_;
  std::vector<std::int64_t> first_line_;
};

}  // namespace

std::vector<std::size_t> common_order(const std::vector<std::vector<std::size_t>>& sequences,
                                      const std::vector<std::int64_t>& first_line) {
  const std::size_t n = first_line.size();
  std::vector<int> waiting(n, 0);
  std::vector<std::vector<std::size_t>> after(n);
  for (const auto& sequence : sequences) {
    for (std::size_t i = 1; i < sequence.size(); ++i) {
      after[sequence[i - 1]].push_back(sequence[i]);
      ++waiting[sequence[i]];
    }
  }
  using entry = std::pair<std::int64_t, std::size_t>;
  std::priority_queue<entry, std::vector<entry>, std::greater<>> ready;
  for (std::size_t i = 0; i < n; ++i) {
    if (waiting[i] == 0) ready.push({first_line[i], i});
  }
  std::vector<std::size_t> by_line(n);
  for (std::size_t i = 0; i < n; ++i) by_line[i] = i;
  std::sort(by_line.begin(), by_line.end(),
            [&](std::size_t a, std::size_t b) { return first_line[a] < first_line[b]; });
  std::vector<bool> done(n, false);
  std::vector<std::size_t> order;
  std::size_t next_left = 0;
  while (order.size() < n) {
    // Nothing ready while games are left means that the sequences contradict each other. For {0,
    // 1} and {1, 0} both games wait; the one with the earlier line is freed by setting its count
    // to 0, and a later release takes that to -1, so it is not pushed twice.
    if (ready.empty()) {
      while (done[by_line[next_left]]) ++next_left;
      waiting[by_line[next_left]] = 0;
      ready.push({first_line[by_line[next_left]], by_line[next_left]});
    }
    const std::size_t g = ready.top().second;
    ready.pop();
    if (done[g]) continue;
    done[g] = true;
    order.push_back(g);
    for (const std::size_t next : after[g]) {
      if (--waiting[next] == 0 && !done[next]) ready.push({first_line[next], next});
    }
  }
  return order;
}

check_outcome check_rating_file(std::string_view rating_bytes, text_encoding encoding) {
  return checker(rating_bytes, encoding).run();
}

std::string finding_line(const finding& f) {
  return std::string(rating_file_name) + ":" + std::to_string(f.line) + ": warning: " + f.text +
         ".";
}

club_data import_rating_file(fileops& ops, check_outcome& checked) {
  const auto bytes = read_whole_file(ops, rating_file_name);
  if (!bytes) throw club_error(rating_file_name, 0, "File not found");
  for (const char* name : {club_file_name, games_file_name}) {
    entry_status status;
    if (const file_error error = ops.inspect(name, status)) fail_on_file(name, error);
    if (status.exists) {
      throw club_error(name, 0, "it exists already, and import makes it anew; move it away first");
    }
  }
  // Set before anything is refused on its account, so that the caller has the findings even where
  // this throws.
  checked = check_rating_file(*bytes, encoding_of(ops, {*bytes}));
  const auto& findings = checked.findings;
  auto& outcome = checked;
  const bool blocking = std::any_of(findings.begin(), findings.end(), [](const finding& f) {
    return f.what != kind::unknown_opponent;
  });
  if (blocking) {
    throw club_error(rating_file_name, 0,
                     "the check finds what must be mended first; nothing is written");
  }
  // The two files may differ in text, as in the case of an opponent's name, so their results are
  // compared instead. Equal results show that the conversion lost nothing that counts for the
  // ratings.
  if (run_in_memory(rating_text(outcome.club)) != run_in_memory(*bytes)) {
    throw club_error(rating_file_name, 0,
                     "the RATING.TXT that CLUB.TXT and GAMES.TXT would make gives another "
                     "RESULTAT.TXT than this one; nothing is written");
  }
  // Both are written beside before either is put in place, so a failure in writing leaves no
  // CLUB.TXT without its GAMES.TXT.
  write_beside(ops, club_file_name, club_text(outcome.club.members));
  write_beside(ops, games_file_name, games_text(outcome.club));
  put_in_place(ops, club_file_name);
  put_in_place(ops, games_file_name);
  return outcome.club;
}

}  // namespace kvalmark::club
