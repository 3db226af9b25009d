#pragma once

#include <string>
#include <string_view>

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

// Lines joined with CR LF, the last one ended too.
std::string crlf_lines(std::initializer_list<std::string_view> lines);

}  // namespace kvalmark::testing
