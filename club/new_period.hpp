#pragma once

#include <optional>
#include <string>

#include "fileops.hpp"

namespace kvalmark::club {

// Where a next period in progress names its folder, and says when the
// period's files are all in it; gone when the period is done.
inline constexpr const char* period_journal_name = "NEWPERIOD.TXT";

struct period_outcome {
  std::string folder;
  std::size_t players = 0;
  bool finished_earlier = false;  // the period was one a crash left half done
};

// Starts the next period: the period's files kept in a folder of its own
// (by default today's date, YYYY-MM-DD, then -2, -3 where taken), and the
// working folder left with the club at its new ratings, no games, and a
// RATING.TXT of names and ratings. Refused, saying which step to take,
// unless RATING.TXT is what the club's files make and RESULTAT.TXT what a
// run of it gives. Without CLUB.TXT, a checked RATING.TXT and its run's
// RESULTAT.TXT become a RATING.TXT of the names and new ratings.
period_outcome start_new_period(fileops& ops, const std::optional<std::string>& name,
                                const std::string& today);

// Today in the local time, as YYYY-MM-DD: the next period's folder by default.
std::string today();

// Finishes a period that a crash left half done; nothing where there is
// none. Every command of the club's calls it first.
std::optional<period_outcome> finish_half_done_period(fileops& ops);

}  // namespace kvalmark::club
