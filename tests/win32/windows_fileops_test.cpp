// The Windows file layer against the real system: share modes between
// programs, the system's own codes, identity through hard links, bytes kept.
#include "windows_fileops.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calculation.hpp"
#include "ioerror.hpp"
#include "test_support.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::read_file;
using testing::write_file;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct handle_closer {
  void operator()(void* handle) const { ::CloseHandle(handle); }
};
using unique_handle = std::unique_ptr<void, handle_closer>;

// Another program's handle on `name`; empty when the system refused it, with
// the code in `error`.
unique_handle open_other(const char* name, DWORD access, DWORD share, DWORD* error = nullptr) {
  const HANDLE h =
      ::CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (error) *error = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
  return unique_handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// The code of the run's failure, 0 when it succeeded.
int run_code(std::string* message = nullptr, share_conflict* conflict = nullptr) {
  const auto error = testing::run_error_of();
  if (message) *message = error.message;
  if (conflict) *conflict = error.conflict;
  return error.code;
}

const std::string one_player = crlf_lines({"P", "1500", "#"});
const std::string header = "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n";
const std::string one_player_result =
    header + std::string(24, ' ') + "P" + std::string(28, ' ') + "1500 (+0 : 0)\r\n";

class WindowsFileopsTest : public ::testing::Test {
 protected:
  testing::working_directory dir_;
  windows_fileops ops_;
};

struct share_case {
  const char* what;
  bool run_writes;  // the run holds RESULTAT.TXT for writing, else RATING.TXT for reading
  DWORD other_access;
  DWORD other_code;  // 0: the other program's open succeeds
};

// While the run holds a file, what another program may do with it.
TEST_F(WindowsFileopsTest, WhileTheRunHoldsAFile) {
  const std::vector<share_case> cases = {
      {"others may write the rating file", false, GENERIC_WRITE, 0},
      {"others may not read the rating file", false, GENERIC_READ, ERROR_SHARING_VIOLATION},
      {"others may read the result file", true, GENERIC_READ, 0},
      {"others may not write the result file", true, GENERIC_WRITE, ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const char* name = c.run_writes ? "RESULTAT.TXT" : "RATING.TXT";
    write_file(name, one_player);
    file_handle held = no_file;
    ASSERT_FALSE(c.run_writes ? ops_.create(name, {}, held) : ops_.open_read(name, held));
    DWORD code = 0;
    const auto other = open_other(name, c.other_access, share_all, &code);
    EXPECT_EQ(code, c.other_code);
    EXPECT_FALSE(ops_.close(held));
  }
}

struct held_case {
  const char* what;
  const char* name;
  DWORD other_access;
  int run_code;
};

// Another program holds a file, sharing everything it can, when the run starts.
TEST_F(WindowsFileopsTest, WhileAnotherProgramHoldsAFile) {
  const std::vector<held_case> cases = {
      {"a writer of the rating file lets the run read it", "RATING.TXT", GENERIC_WRITE, 0},
      {"a reader of the rating file keeps the run out", "RATING.TXT", GENERIC_READ, 32},
      {"a reader of the result file lets the run write it", "RESULTAT.TXT", GENERIC_READ, 0},
      {"a writer of the result file keeps the run out", "RESULTAT.TXT", GENERIC_WRITE, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    write_file("RATING.TXT", one_player);
    write_file("RESULTAT.TXT", "old contents");
    std::string message;
    share_conflict conflict = share_conflict::none;
    int code = 0;
    {
      const auto other = open_other(c.name, c.other_access, share_all);
      ASSERT_TRUE(other);
      code = run_code(&message, &conflict);
    }
    EXPECT_EQ(code, c.run_code);
    if (code == 32) {
      EXPECT_EQ(message, "I/O error 32");
      EXPECT_EQ(conflict, share_conflict::another_program);
      EXPECT_EQ(read_file("RESULTAT.TXT"), "old contents");
    } else {
      EXPECT_EQ(read_file("RESULTAT.TXT"), one_player_result);
    }
  }
}

struct code_case {
  const char* what;
  bool write;
  const char* path;
  int code;
};

TEST_F(WindowsFileopsTest, TheSystemsCodesPassUnchanged) {
  write_file("RATING.TXT", one_player);
  write_file("READONLY.TXT", "kept");
  ASSERT_TRUE(::SetFileAttributesA("READONLY.TXT", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryA("FOLDER", nullptr));
  const std::vector<code_case> cases = {
      {"a missing file", false, "MISSING.TXT", ERROR_FILE_NOT_FOUND},
      {"a missing folder", false, "NOWHERE\\RATING.TXT", ERROR_PATH_NOT_FOUND},
      {"a folder to read", false, "FOLDER", ERROR_ACCESS_DENIED},
      {"a read-only file to read", false, "READONLY.TXT", 0},
      {"a new file in a missing folder", true, "NOWHERE\\RESULTAT.TXT", ERROR_PATH_NOT_FOUND},
      {"a folder to write", true, "FOLDER", ERROR_ACCESS_DENIED},
      {"a read-only file to write", true, "READONLY.TXT", ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file_handle file = no_file;
    const file_error error = c.write ? ops_.create(c.path, {}, file) : ops_.open_read(c.path, file);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.system_errno, 0);
    if (error) {
      EXPECT_EQ(file, no_file);
    } else {
      EXPECT_FALSE(ops_.close(file));
    }
  }
  EXPECT_EQ(read_file("READONLY.TXT"), "kept");
}

TEST_F(WindowsFileopsTest, ReadOnlyResultFileIsAccessDeniedAndKept) {
  write_file("RATING.TXT", one_player);
  write_file("RESULTAT.TXT", "old contents");
  ASSERT_TRUE(::SetFileAttributesA("RESULTAT.TXT", FILE_ATTRIBUTE_READONLY));
  std::string message;
  EXPECT_EQ(run_code(&message), 5);
  EXPECT_EQ(message, "File access denied");
  EXPECT_EQ(read_file("RESULTAT.TXT"), "old contents");
  EXPECT_NE(::GetFileAttributesA("RESULTAT.TXT") & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(WindowsFileopsTest, MissingRatingFileIsFileNotFound) {
  std::string message;
  EXPECT_EQ(run_code(&message), 2);
  EXPECT_EQ(message, "File not found");
  EXPECT_FALSE(testing::file_exists("RESULTAT.TXT"));
}

TEST_F(WindowsFileopsTest, ResultLinkedToTheRatingFileIsRefusedAndNothingEmptied) {
  write_file("RATING.TXT", one_player);
  ASSERT_TRUE(::CreateHardLinkA("RESULTAT.TXT", "RATING.TXT", nullptr));
  write_file("OTHER.TXT", one_player);
  file_handle input = no_file, result = no_file;
  file_identity identity;
  ASSERT_FALSE(ops_.open_read("RATING.TXT", input));
  EXPECT_FALSE(ops_.identify(input, identity));
  const file_error error = ops_.create("RESULTAT.TXT", {"RATING.TXT", identity}, result);
  EXPECT_EQ(error.code, 32);
  EXPECT_EQ(error.conflict, share_conflict::same_file);
  EXPECT_EQ(result, no_file);
  ASSERT_FALSE(ops_.create("OTHER.TXT", {"RATING.TXT", identity}, result));
  for (const file_handle h : {input, result}) ops_.close(h);
  EXPECT_EQ(read_file("RATING.TXT"), one_player);
  EXPECT_EQ(read_file("OTHER.TXT"), "");

  std::string message;
  share_conflict conflict = share_conflict::none;
  EXPECT_EQ(run_code(&message, &conflict), 32);
  EXPECT_EQ(message, "I/O error 32");
  EXPECT_EQ(conflict, share_conflict::same_file);
  EXPECT_EQ(read_file("RATING.TXT"), one_player);
}

// Held without FILE_SHARE_DELETE, the rating file can be neither replaced
// nor moved away while a run reads it: its name leads to the open file.
TEST_F(WindowsFileopsTest, TheRatingFileKeepsItsNameWhileTheRunHoldsIt) {
  write_file("RATING.TXT", one_player);
  write_file("RATING.NEW", "Edited\r\n1600\r\n#\r\n");
  file_handle input = no_file;
  ASSERT_FALSE(ops_.open_read("RATING.TXT", input));
  EXPECT_FALSE(::MoveFileExA("RATING.NEW", "RATING.TXT", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(::MoveFileExA("RATING.TXT", "RATING.OLD", 0));
  EXPECT_FALSE(ops_.close(input));
  EXPECT_EQ(read_file("RATING.TXT"), one_player);
}

// No text-mode translation either way: a lone LF inside a name, bytes from
// 128 up and CR LF line ends come out as they went in, with no Ctrl-Z after.
TEST_F(WindowsFileopsTest, BytesPassUntranslated) {
  const std::string name = "A\nB\xE9\xFF";
  write_file("RATING.TXT", name + "\r\n1500\r\n#\r\n");
  EXPECT_EQ(run_code(), 0);
  EXPECT_EQ(read_file("RESULTAT.TXT"),
            header + std::string(24, ' ') + name + std::string(24, ' ') + "1500 (+0 : 0)\r\n");

  file_handle file = no_file;
  ASSERT_FALSE(ops_.create("RAW.TXT", {}, file));
  const std::string bytes = "\n\r\n\x1A\r";
  std::size_t taken = 0;
  EXPECT_FALSE(ops_.write(file, bytes.data(), bytes.size(), taken));
  EXPECT_EQ(taken, bytes.size());
  EXPECT_FALSE(ops_.close(file));
  ASSERT_FALSE(ops_.open_read("RAW.TXT", file));
  char back[16];
  std::size_t got = 0;
  EXPECT_FALSE(ops_.read(file, back, sizeof back, got));
  EXPECT_EQ(std::string(back, got), bytes);
  EXPECT_FALSE(ops_.read(file, back, sizeof back, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(ops_.close(file));
}

// Creating empties the file; a cut later keeps what lies before it.
TEST_F(WindowsFileopsTest, CreatingEmptiesTheFileAndATruncateCutsIt) {
  write_file("RESULTAT.TXT", "old contents");
  file_handle file = no_file;
  ASSERT_FALSE(ops_.create("RESULTAT.TXT", {}, file));
  EXPECT_EQ(read_file("RESULTAT.TXT"), "");
  std::size_t taken = 0;
  EXPECT_FALSE(ops_.write(file, "abcdef", 6, taken));
  EXPECT_FALSE(ops_.truncate(file, 3));
  EXPECT_EQ(read_file("RESULTAT.TXT"), "abc");
  EXPECT_FALSE(ops_.close(file));
  ASSERT_FALSE(ops_.create("NEW.TXT", {}, file));
  EXPECT_FALSE(ops_.close(file));
  EXPECT_EQ(read_file("NEW.TXT"), "");
}

// A failed run leaves no handle behind: another program may then take both
// files for itself alone.
TEST_F(WindowsFileopsTest, FailedRunReleasesBothFiles) {
  write_file("RATING.TXT", crlf_lines({"P", "1500", "1 15OO", "#"}));
  EXPECT_EQ(run_code(), 106);
  for (const char* name : {"RATING.TXT", "RESULTAT.TXT"}) {
    SCOPED_TRACE(name);
    DWORD code = 0;
    EXPECT_TRUE(open_other(name, GENERIC_READ | GENERIC_WRITE, 0, &code));
    EXPECT_EQ(code, 0u);
  }
}

// The system matches names ignoring case; the run names the files as the
// directory spells them, and an existing result file keeps its spelling.
TEST_F(WindowsFileopsTest, FileNamesMatchIgnoringCase) {
  EXPECT_EQ(ops_.resolve_name("RATING.TXT"), "RATING.TXT");  // nothing there
  write_file("rating.txt", one_player);
  write_file("Resultat.txt", "old");
  EXPECT_EQ(ops_.resolve_name("RATING.TXT"), "rating.txt");
  const auto summary = calculate();
  EXPECT_EQ(summary.rating_file, "rating.txt");
  EXPECT_EQ(summary.result_file, "Resultat.txt");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Resultat.txt", "rating.txt"}));
  EXPECT_EQ(read_file("Resultat.txt"), one_player_result);
}

// kvalmark-cli.exe, which the build puts beside the test program.
std::string cli_program() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return (std::filesystem::path(std::string(path, n)).parent_path() / "kvalmark-cli.exe").string();
}

struct process_result {
  DWORD exit_code = 0;
  std::string output;  // stdout and stderr together
};

// Runs kvalmark-cli.exe in the working directory as a process of its own.
process_result run_cli() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  unique_handle output(::CreateFileA("cli-output.txt", GENERIC_WRITE, share_all, &inherit,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = output.get();
  PROCESS_INFORMATION process{};
  std::string command = "\"" + cli_program() + "\"";
  process_result result;
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    ADD_FAILURE() << "cannot start " << command << ": " << ::GetLastError();
    return result;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &result.exit_code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  output.reset();
  result.output = read_file("cli-output.txt");
  return result;
}

// Two programs: the terminal twin finds the result file held for writing by
// this one, fails with 32 and leaves the file as it was; once it is free
// the twin writes it.
TEST_F(WindowsFileopsTest, TheTwinFailsWith32WhileAnotherProgramWritesTheResult) {
  write_file("RATING.TXT", one_player);
  write_file("RESULTAT.TXT", "old contents");
  {
    const auto other = open_other("RESULTAT.TXT", GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(other);
    const process_result held = run_cli();
    EXPECT_EQ(held.exit_code, 1u);
    EXPECT_NE(held.output.find("I/O error 32 (the file is in use by another program).\r\n"),
              std::string::npos)
        << held.output;
  }
  EXPECT_EQ(read_file("RESULTAT.TXT"), "old contents");
  const process_result free = run_cli();
  EXPECT_EQ(free.exit_code, 0u) << free.output;
  // Its messages end in CR LF, as Windows text does, redirected into a file too.
  EXPECT_TRUE(free.output.ends_with(".\r\n")) << free.output;
  EXPECT_EQ(free.output.find("\n"), free.output.size() - 1) << free.output;
  EXPECT_EQ(read_file("RESULTAT.TXT"), one_player_result);
}

}  // namespace
}  // namespace kvalmark
