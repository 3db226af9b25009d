/*
 * Fallback bodies for the virtual calls a layer may leave out: those with an output reset it
 * before failing, so no stale handle or status is left with the caller.
 */
#include "fileops.hpp"

#include "ioerror.hpp"

namespace kvalmark {
namespace {

// The errno is 0 because no system call was made, so a terminal has no system words to add.
constexpr file_error not_given{iocode::not_supported, 0};

}  // namespace

file_error fileops::inspect(const std::string&, entry_status& status) {
  status = {};
  return not_given;
}
file_error fileops::create_new(const std::string&, file_handle& file) {
  file = no_file;
  return not_given;
}
file_error fileops::sync(file_handle) { return not_given; }
file_error fileops::replace(const std::string&, const std::string&) { return not_given; }
file_error fileops::remove(const std::string&) { return not_given; }
file_error fileops::make_directory(const std::string&) { return not_given; }
file_error fileops::hold(const std::string&, file_handle& file) {
  file = no_file;
  return not_given;
}

file_error fileops::system_code_page(std::uint32_t& number, code_page_letters& letters) {
  number = 0;
  letters = {};
  return not_given;
}

}  // namespace kvalmark
