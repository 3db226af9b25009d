#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fileops.hpp"
#include "forwarding_fileops.hpp"

namespace kvalmark::testing {

// Every call of the file seam, in the order fileops declares them; `kinds`
// counts them. A call the seam gains takes a line here and one override in
// faulty_fileops below.
enum class file_call {
  resolve_name,
  open_read,
  create,
  identify,
  read,
  write,
  truncate,
  seek,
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
  code_page,
  kinds
};
inline constexpr const char* name_of(file_call kind) {
  constexpr const char* names[] = {"resolve_name",   "open_read",  "create", "identify", "read",
                                   "write",          "truncate",   "seek",   "close",    "memory",
                                   "inspect",        "create_new", "sync",   "replace",  "remove",
                                   "make_directory", "hold",       "code_page"};
  static_assert(std::size(names) == static_cast<std::size_t>(file_call::kinds));
  return names[static_cast<std::size_t>(kind)];
}
inline constexpr auto every_file_call = [] {
  std::array<file_call, static_cast<std::size_t>(file_call::kinds)> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<file_call>(i);
  return all;
}();

// The real file calls, any of which can be made to fail: the nth call of a
// kind, or reads and writes at bytes of a file where a disk would have its
// faults, whatever pieces the calls carry, so that writers passing their
// output in different pieces meet the same faults.
class faulty_fileops final : public forwarding_fileops {
 public:
  enum class aim { nth_call, byte };
  struct fault {
    file_call kind;
    // The nth call of the kind, from 1 (memory fails as the system's does,
    // with std::bad_alloc, whatever the error); or, aimed at a byte (reads
    // and writes), every call that would carry this byte of the file (for a
    // read, also the one that would find the end of the file there).
    std::int64_t at;
    file_error error;
    aim by = aim::nth_call;
  };
  // The disk takes the bytes of a file only up to this offset: a write
  // reaching past it takes the part before it, one starting there fails.
  struct disk_full {
    std::int64_t room;
  };
  static constexpr file_error no_space{112, ENOSPC};
  // The first armed fault a call met: its kind, the name of the file the call
  // was about (as opened, or as asked for), and whether a file had been
  // created and the disk had refused a write before it.
  struct struck_call {
    file_call kind;
    std::string file;
    file_error error;
    bool after_create;
    bool after_full_disk;
  };

  void arm(fault f) { faults_.push_back(f); }
  void arm(disk_full full) { room_ = full.room; }
  void disarm() {
    faults_.clear();
    room_ = no_limit;
    counts_ = {};
    struck_.reset();
    created_ = disk_refused_ = false;
  }
  // Answers at most this many bytes per read, so that a read call can be
  // aimed at a particular place in the file.
  void limit_reads(std::size_t bytes) { read_limit_ = bytes; }
  int calls(file_call kind) const { return counts_[index(kind)]; }
  std::size_t open_files() const { return open_.size(); }
  const std::optional<struck_call>& struck() const { return struck_; }

  // Failing, it answers the name as asked, as when the directory cannot be
  // listed.
  std::string resolve_name(const std::string& wanted) override {
    if (nth_call(file_call::resolve_name, wanted)) return wanted;
    return real().resolve_name(wanted);
  }
  file_error open_read(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::open_read, path)) return f->error;
    const file_error error = real().open_read(path, file);
    return track(error, file, path);
  }
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override {
    if (const auto* f = nth_call(file_call::create, path)) return f->error;
    const file_error error = real().create(path, spare, file);
    created_ = created_ || !error;
    return track(error, file, path);
  }
  file_error identify(file_handle file, file_identity& identity) override {
    return failing_or_real(file_call::identify, file,
                           [&] { return real().identify(file, identity); });
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    if (const auto* f = nth_call(file_call::read, name_of(file))) return f->error;
    size = std::min(size, read_limit_);
    std::int64_t& offset = open_[file].offset;
    const file_error error = real().read(file, buffer, size, got);
    // The read that would deliver the byte, or find the end there, fails.
    if (const auto* f = carrying(file_call::read, file, offset, std::max<std::size_t>(got, 1))) {
      got = 0;
      return f->error;
    }
    offset += static_cast<std::int64_t>(got);
    return error;
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    taken = 0;
    if (const auto* f = nth_call(file_call::write, name_of(file))) return f->error;
    std::int64_t& offset = open_[file].offset;
    if (const auto* f = carrying(file_call::write, file, offset, size)) return f->error;
    if (offset >= room_) {
      disk_refused_ = true;
      return no_space;
    }
    if (offset + static_cast<std::int64_t>(size) > room_) {
      disk_refused_ = true;
      size = static_cast<std::size_t>(room_ - offset);
    }
    const file_error error = real().write(file, data, size, taken);
    offset += static_cast<std::int64_t>(taken);
    return error;
  }
  file_error truncate(file_handle file, std::int64_t length) override {
    return failing_or_real(file_call::truncate, file,
                           [&] { return real().truncate(file, length); });
  }
  // A read aimed at a byte counts from where the seek leaves the file.
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    if (const auto* f = nth_call(file_call::seek, name_of(file))) return f->error;
    const file_error error = real().seek(file, offset, where, position);
    if (!error) open_[file].offset = position;
    return error;
  }
  // The handle is released whether or not the call fails.
  file_error close(file_handle file) override {
    const std::string name = name_of(file);
    open_.erase(file);
    const file_error result = real().close(file);
    if (const auto* f = nth_call(file_call::close, name)) return f->error;
    return result;
  }

  void* program_memory(std::size_t bytes) override {
    if (nth_call(file_call::memory, {})) throw std::bad_alloc();
    return real().program_memory(bytes);
  }
  file_error inspect(const std::string& path, entry_status& status) override {
    if (const auto* f = nth_call(file_call::inspect, path)) return f->error;
    return real().inspect(path, status);
  }
  file_error create_new(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::create_new, path)) return f->error;
    const file_error error = real().create_new(path, file);
    created_ = created_ || !error;
    return track(error, file, path);
  }
  file_error sync(file_handle file) override {
    return failing_or_real(file_call::sync, file, [&] { return real().sync(file); });
  }
  file_error replace(const std::string& from, const std::string& to) override {
    if (const auto* f = nth_call(file_call::replace, to)) return f->error;
    return real().replace(from, to);
  }
  file_error remove(const std::string& path) override {
    if (const auto* f = nth_call(file_call::remove, path)) return f->error;
    return real().remove(path);
  }
  file_error make_directory(const std::string& path) override {
    if (const auto* f = nth_call(file_call::make_directory, path)) return f->error;
    return real().make_directory(path);
  }
  file_error hold(const std::string& path, file_handle& file) override {
    if (const auto* f = nth_call(file_call::hold, path)) return f->error;
    const file_error error = real().hold(path, file);
    return track(error, file, path);
  }
  file_error system_code_page(std::uint32_t& number, code_page_letters& letters) override {
    if (const auto* f = nth_call(file_call::code_page, {})) return f->error;
    return real().system_code_page(number, letters);
  }

 private:
  static constexpr std::int64_t no_limit = std::numeric_limits<std::int64_t>::max();
  static std::size_t index(file_call kind) { return static_cast<std::size_t>(kind); }
  struct open_file {
    std::string name;
    std::int64_t offset = 0;
  };

  std::string name_of(file_handle file) const {
    const auto it = open_.find(file);
    return it == open_.end() ? std::string() : it->second.name;
  }
  const fault* strike(const fault& f, const std::string& file) {
    if (!struck_) struck_ = struck_call{f.kind, file, f.error, created_, disk_refused_};
    return &f;
  }
  // Counts the call; the fault aimed at it, if any.
  const fault* nth_call(file_call kind, const std::string& file) {
    const int n = ++counts_[index(kind)];
    for (const auto& f : faults_) {
      if (f.by == aim::nth_call && f.kind == kind && f.at == n) return strike(f, file);
    }
    return nullptr;
  }
  template <typename Call>
  file_error failing_or_real(file_call kind, file_handle file, Call call) {
    if (const auto* f = nth_call(kind, name_of(file))) return f->error;
    return call();
  }
  const fault* carrying(file_call kind, file_handle file, std::int64_t offset, std::size_t size) {
    for (const auto& f : faults_) {
      if (f.by == aim::byte && f.kind == kind && f.at >= offset &&
          f.at < offset + static_cast<std::int64_t>(size)) {
        return strike(f, name_of(file));
      }
    }
    return nullptr;
  }
  file_error track(file_error error, file_handle file, const std::string& path) {
    if (!error) open_[file] = {path, 0};
    return error;
  }

  std::vector<fault> faults_;
  std::int64_t room_ = no_limit;
  std::array<int, every_file_call.size()> counts_{};
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  // The files open; a truncate leaves their offsets, as it leaves the system's.
  std::map<file_handle, open_file> open_;
  std::optional<struck_call> struck_;
  bool created_ = false;
  bool disk_refused_ = false;
};

}  // namespace kvalmark::testing
