#pragma once

#include "fileops.hpp"

namespace kvalmark {

// The file layer on Windows, over the system's own calls: its share modes
// keep the rules between programs, and its error codes (GetLastError) are
// passed on unchanged. Names are bytes in the system's code page and go to
// the single-byte calls as they are; `resolve_name` takes a bare file name.
// The rating file is held without FILE_SHARE_DELETE, so no program can
// rename another file over it or move it away while a run has it open: its
// name leads to the open file throughout, and comparing with that suffices.
// A single-byte code page's letters as the system decodes and lowers them,
// each lower case mapped back without best-fit look-alikes; false where
// the system has no such code page.
bool letters_of_code_page(std::uint32_t number, code_page_letters& letters);

class windows_fileops final : public fileops {
 public:
  std::string resolve_name(const std::string& wanted) override;
  file_error open_read(const std::string& path, file_handle& file) override;
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override;
  file_error identify(file_handle file, file_identity& identity) override;
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override;
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override;
  file_error truncate(file_handle file, std::int64_t length) override;
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override;
  file_error close(file_handle file) override;
  void* program_memory(std::size_t bytes) override;
  file_error inspect(const std::string& path, entry_status& status) override;
  file_error create_new(const std::string& path, file_handle& file) override;
  file_error sync(file_handle file) override;
  file_error replace(const std::string& from, const std::string& to) override;
  file_error remove(const std::string& path) override;
  file_error make_directory(const std::string& path) override;
  file_error hold(const std::string& path, file_handle& file) override;
  file_error system_code_page(std::uint32_t& number, code_page_letters& letters) override;

 private:
  file_error refuse_to_empty(file_handle file, const file_to_spare& spare);
};

}  // namespace kvalmark
