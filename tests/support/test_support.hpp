#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "fileops.hpp"

namespace kvalmark::testing {

// A fresh directory that is the working directory for the object's lifetime.
class working_directory {
 public:
  working_directory();
  ~working_directory();
  working_directory(const working_directory&) = delete;
  working_directory& operator=(const working_directory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

// All that the I/O error ending a run tells, to be checked whole.
struct run_error {
  int code = 0;  // 0: no I/O error was raised
  std::int64_t line = 0;
  std::string file;
  std::string message;
  share_conflict conflict = share_conflict::none;
  bool operator==(const run_error&) const = default;
};
void PrintTo(const run_error& error, std::ostream* os);

// Runs `body` and answers the I/O error it raised; code 0 when it raised none.
run_error io_error_of(const std::function<void()>& body);
// The same for a whole run through `ops`.
run_error run_error_of(fileops& ops = system_fileops());

// Lines joined with CR LF, the last one ended too.
std::string crlf_lines(std::initializer_list<std::string_view> lines);

}  // namespace kvalmark::testing
