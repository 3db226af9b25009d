#pragma once

#include <string>

#include "forwarding_fileops.hpp"

namespace kvalmark::testing {

// What a crash does to a program: it stops, at once, in the middle.
struct killed {};

// The real file calls, until the program is killed before the nth call that
// changes the disk (a write, sync, rename, removal, new file or folder).
// Opening and reading go on, so that a kill lands exactly at one change; the
// clean-up that the unwinding runs after it changes nothing, as none runs
// after a crash.
class killing_fileops final : public forwarding_fileops {
 public:
  explicit killing_fileops(int changes_before_kill) : left_(changes_before_kill) {}
  bool killed_it() const { return left_ < 0; }

  file_error create_new(const std::string& path, file_handle& file) override {
    if (dead()) return gone;
    return real().create_new(path, file);
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    taken = 0;
    if (dead()) return gone;
    return real().write(file, data, size, taken);
  }
  file_error sync(file_handle file) override {
    if (dead()) return gone;
    return real().sync(file);
  }
  file_error replace(const std::string& from, const std::string& to) override {
    if (dead()) return gone;
    return real().replace(from, to);
  }
  file_error remove(const std::string& path) override {
    if (dead()) return gone;
    return real().remove(path);
  }
  file_error make_directory(const std::string& path) override {
    if (dead()) return gone;
    return real().make_directory(path);
  }

 private:
  static constexpr file_error gone{5, 0};
  bool dead() {
    if (left_ < 0) return true;
    if (--left_ < 0) throw killed{};
    return false;
  }
  int left_;
};

}  // namespace kvalmark::testing
