/*
 * Gives tests a private directory to work in, helpers for whole files, and a way to turn a raised
 * I/O error into a value to compare. A working_directory object moves the whole process into its
 * directory, so relative names given to the file helpers fall inside it while it lives, and nested
 * objects must end in reverse order. A run's error passes from calculate through run_error_of to
 * io_error_of, which copies it into a run_error.
 */
#include "test_support.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "calculation.hpp"
#include "ioerror.hpp"

namespace kvalmark::testing {

namespace {

// A new directory of a random name under the temporary directory; tests
// running in parallel never share one.
std::filesystem::path make_unique_directory() {
  std::random_device random;
  std::uniform_int_distribution<unsigned long long> any;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = base / ("kvalmark-test-" + std::to_string(any(random)));
    // False means that the name is taken, so the loop draws another; other failures throw at once.
    if (std::filesystem::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot make a test directory");
}

}  // namespace

working_directory::working_directory()
    : previous_(std::filesystem::current_path().string()), path_(make_unique_directory().string()) {
  std::filesystem::current_path(path_);
}

working_directory::~working_directory() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // Tests may leave read-only entries behind; make them removable first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // The iterator enters a directory only after this step, so a locked one can be listed by then.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here too, since the stream stays failed through the write.
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A dangling link exists too.
bool file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

void PrintTo(const run_error& error, std::ostream* os) {
  if (error.code == 0) {
    *os << "no I/O error";
    return;
  }
  *os << "code " << error.code << " (" << error.message << ") in '" << error.file << "' at line "
      << error.line;
}

run_error io_error_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const ioerror& error) {
    // The values follow the member order of run_error; file and message must not be swapped.
    return {error.code(), error.line(), error.file(), error.what(), error.conflict()};
  }
  return {};
}

run_error run_error_of(fileops& ops) {
  return io_error_of([&] { calculate(ops); });
}

std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace kvalmark::testing
