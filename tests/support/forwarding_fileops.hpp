/*
 * Hands each file operation to the real file layer and returns its error and out parameters
 * untouched. The overrides all go through real(), and the class holds no state, so open handles
 * belong to the real layer and the caller. A derived double does its own work, such as counting,
 * failing or shortening a call, and then calls real() for the rest.
 */
#pragma once

#include <string>

#include "fileops.hpp"

namespace kvalmark::testing {

// Passes every call on to the real file layer; a test double overrides only
// the calls it changes.
class forwarding_fileops : public fileops {
 public:
  std::string resolve_name(const std::string& wanted) override {
    return real().resolve_name(wanted);
  }
  file_error open_read(const std::string& path, file_handle& file) override {
    return real().open_read(path, file);
  }
  // The spare argument goes through as well, so the real layer still learns which file it must not
  // overwrite.
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override {
    return real().create(path, spare, file);
  }
  file_error identify(file_handle file, file_identity& identity) override {
    return real().identify(file, identity);
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    return real().read(file, buffer, size, got);
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    return real().write(file, data, size, taken);
  }
  file_error truncate(file_handle file, std::int64_t length) override {
    return real().truncate(file, length);
  }
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    return real().seek(file, offset, where, position);
  }
  file_error close(file_handle file) override { return real().close(file); }
  void* program_memory(std::size_t bytes) override { return real().program_memory(bytes); }
  file_error inspect(const std::string& path, entry_status& status) override {
    return real().inspect(path, status);
  }
  file_error create_new(const std::string& path, file_handle& file) override {
    return real().create_new(path, file);
  }
  file_error sync(file_handle file) override { return real().sync(file); }
  file_error replace(const std::string& from, const std::string& to) override {
    return real().replace(from, to);
  }
  file_error remove(const std::string& path) override { return real().remove(path); }
  file_error make_directory(const std::string& path) override {
    return real().make_directory(path);
  }
  file_error hold(const std::string& path, file_handle& file) override {
    return real().hold(path, file);
  }
  file_error system_code_page(std::uint32_t& number, code_page_letters& letters) override {
    return real().system_code_page(number, letters);
  }

 protected:
  // Protected so that derived doubles can reach the real call from their own overrides. It asks
  // system_fileops() each time and returns a reference, so a double owns nothing it would have to
  // release.
  static fileops& real() { return system_fileops(); }
};

}  // namespace kvalmark::testing
