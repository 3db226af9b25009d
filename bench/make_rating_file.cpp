// Writes a benchmark rating file to standard output, so that the whole
// program can be timed on it against other commands:
//   kvalmark_make_rating_file PLAYERS [input|ascending] > RATING.TXT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rating_file_generator.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::atoi(argv[1]) <= 0) {
    std::fputs("usage: kvalmark_make_rating_file PLAYERS [input|ascending]\n", stderr);
    return 2;
  }
  using kvalmark::bench::order;
  const order kind =
      argc == 3 && std::strcmp(argv[2], "input") == 0 ? order::input : order::ascending;
  const std::string text = kvalmark::bench::rating_file(std::atoi(argv[1]), kind);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
