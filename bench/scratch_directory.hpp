/*
 * Gives the code that holds it an empty directory to work in: it makes one, moves the process
 * there, and on destruction moves back and deletes it with its contents.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace kvalmark::bench {

// A fresh temporary directory that is the working directory while it lives.
class scratch_directory {
 public:
  scratch_directory() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kvalmark-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~scratch_directory() {
    // Move out first: some systems refuse to remove a current directory.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace kvalmark::bench
