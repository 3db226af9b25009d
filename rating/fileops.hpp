#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvalmark {

// The operating system's file calls, behind one narrow seam so that tests can
// make any of them fail. Every call answers a negative errno on failure.
class fileops {
 public:
  virtual ~fileops() = default;
  // Opens an existing regular file for reading; a directory is EISDIR.
  virtual int open_read(const char* path) = 0;
  // Creates or empties a file for writing; an existing file without any
  // write-permission bit is EACCES, also for root.
  virtual int create_write(const char* path) = 0;
  virtual std::int64_t read(int fd, char* buffer, std::size_t size) = 0;
  virtual std::int64_t write(int fd, const char* data, std::size_t size) = 0;
  virtual int truncate(int fd, std::int64_t length) = 0;
  virtual int close(int fd) = 0;
};

// The real calls.
fileops& system_fileops();

// The name to open for `wanted` in the working directory: `wanted` itself if
// it exists, otherwise the first entry (in byte order) equal to it ignoring
// ASCII case, otherwise `wanted`.
std::string resolve_file_name(const std::string& wanted);

}  // namespace kvalmark
