#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <vector>

#include "fileops.hpp"
#include "forwarding_fileops.hpp"

namespace kvalmark::testing {

enum class file_call {
  open_read,
  create,
  read,
  write,
  close,
  memory,
  // The calls of the files replaced whole.
  inspect,
  create_new,
  sync,
  replace,
  remove,
  make_directory,
  hold,
};
inline constexpr std::size_t file_call_kinds = 13;

// The real file calls, with faults aimed where a disk would have them: at
// bytes of a file, whatever pieces the calls carry, so that writers passing
// their output in different pieces meet the same faults.
class faulty_fileops final : public forwarding_fileops {
 public:
  struct fault {
    file_call kind;
    // Opens, closes, memory and the calls of the files replaced whole: the
    // nth call of the kind, from 1; memory fails as the system's does, with
    // std::bad_alloc, whatever the error. Reads and writes:
    // every call that would carry this byte of the file (for a read, also
    // the one that would find the end of the file there).
    std::int64_t at;
    file_error error;
  };
  // The disk takes the bytes of a file only up to this offset: a write
  // reaching past it takes the part before it, one starting there fails.
  struct disk_full {
    std::int64_t room;
  };
  static constexpr file_error no_space{112, ENOSPC};

  void arm(fault f) { faults_.push_back(f); }
  void arm(disk_full full) { room_ = full.room; }
  void disarm() {
    faults_.clear();
    room_ = no_limit;
    counts_ = {};
  }
  // Answers at most this many bytes per read, so that a read call can be
  // aimed at a particular place in the file.
  void limit_reads(std::size_t bytes) { read_limit_ = bytes; }
  int calls(file_call kind) const { return counts_[index(kind)]; }
  std::size_t open_files() const { return offsets_.size(); }

  file_error open_read(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::open_read)) return f->error;
    const file_error error = real().open_read(path, file);
    return track(error, file);
  }
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override {
    if (const auto* f = nth_call(file_call::create)) return f->error;
    const file_error error = real().create(path, spare, file);
    return track(error, file);
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    count(file_call::read);
    got = 0;
    size = std::min(size, read_limit_);
    std::int64_t& offset = offsets_[file];
    const file_error error = real().read(file, buffer, size, got);
    // The read that would deliver the byte, or find the end there, fails.
    if (const auto* f = carrying(file_call::read, offset, std::max<std::size_t>(got, 1))) {
      got = 0;
      return f->error;
    }
    offset += static_cast<std::int64_t>(got);
    return error;
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    count(file_call::write);
    taken = 0;
    std::int64_t& offset = offsets_[file];
    if (const auto* f = carrying(file_call::write, offset, size)) return f->error;
    if (offset >= room_) return no_space;
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), room_ - offset));
    const file_error error = real().write(file, data, size, taken);
    offset += static_cast<std::int64_t>(taken);
    return error;
  }
  file_error close(file_handle file) override {
    offsets_.erase(file);
    const file_error result = real().close(file);
    if (const auto* f = nth_call(file_call::close)) return f->error;
    return result;
  }
  file_error inspect(const std::string& path, entry_status& status) override {
    if (const auto* f = nth_call(file_call::inspect)) return f->error;
    return real().inspect(path, status);
  }
  file_error create_new(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::create_new)) return f->error;
    const file_error error = real().create_new(path, file);
    return track(error, file);
  }
  file_error sync(file_handle file) override {
    if (const auto* f = nth_call(file_call::sync)) return f->error;
    return real().sync(file);
  }
  file_error replace(const std::string& from, const std::string& to) override {
    if (const auto* f = nth_call(file_call::replace)) return f->error;
    return real().replace(from, to);
  }
  file_error remove(const std::string& path) override {
    if (const auto* f = nth_call(file_call::remove)) return f->error;
    return real().remove(path);
  }
  file_error make_directory(const std::string& path) override {
    if (const auto* f = nth_call(file_call::make_directory)) return f->error;
    return real().make_directory(path);
  }
  file_error hold(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::hold)) return f->error;
    const file_error error = real().hold(path, file);
    return track(error, file);
  }

  void* program_memory(std::size_t bytes) override {
    if (nth_call(file_call::memory)) throw std::bad_alloc();
    return real().program_memory(bytes);
  }

 private:
  static constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();
  static std::size_t index(file_call kind) { return static_cast<std::size_t>(kind); }

  void count(file_call kind) { ++counts_[index(kind)]; }
  const fault* nth_call(file_call kind) {
    count(kind);
    for (const auto& f : faults_) {
      if (f.kind == kind && f.at == counts_[index(kind)]) return &f;
    }
    return nullptr;
  }
  const fault* carrying(file_call kind, std::int64_t offset, std::size_t size) const {
    for (const auto& f : faults_) {
      if (f.kind == kind && f.at >= offset && f.at < offset + static_cast<std::int64_t>(size)) {
        return &f;
      }
    }
    return nullptr;
  }
  file_error track(file_error error, file_handle file) {
    if (!error) offsets_[file] = 0;
    return error;
  }

  std::vector<fault> faults_;
  std::int64_t room_ = no_limit;
  std::array<int, file_call_kinds> counts_{};
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  // Of the files open; a truncate leaves them, as it leaves the system's.
  std::map<file_handle, std::int64_t> offsets_;
};

}  // namespace kvalmark::testing
