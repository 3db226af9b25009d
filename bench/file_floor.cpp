// The files' part of a run and nothing else: RATING.TXT read to its end in
// the reader's pieces, RESULTAT.TXT emptied and written anew with as many
// bytes as a run wrote there, in the writer's pieces, all through the file
// layer. What a run cannot go below, whatever its reading and ranking cost.
//   kvalmark_file_floor RESULT_BYTES
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "calculation.hpp"
#include "fileops.hpp"
#include "text_writer.hpp"

namespace {

constexpr std::size_t read_piece = 64 * 1024;  // the reader's buffer
constexpr std::size_t block = 64;              // its alignment

bool read_to_end(kvalmark::fileops& ops, kvalmark::file_handle file) {
  struct aligned_delete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{block}); }
  };
  const std::unique_ptr<char[], aligned_delete> buffer(
      new (std::align_val_t{block}) char[read_piece]);
  for (;;) {
    std::size_t got = 0;
    if (ops.read(file, buffer.get(), read_piece, got)) return false;
    if (got == 0) return true;
  }
}

bool write_bytes(kvalmark::fileops& ops, kvalmark::file_handle file, std::size_t bytes) {
  const std::vector<char> piece(kvalmark::text_writer::gather_size, 'x');
  while (bytes > 0) {
    const std::size_t size = std::min(bytes, piece.size());
    std::size_t taken = 0;
    if (ops.write(file, piece.data(), size, taken) || taken != size) return false;
    bytes -= size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESULT_BYTES\n", argv[0]);
    return 2;
  }
  const auto bytes = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  kvalmark::fileops& ops = kvalmark::system_fileops();
  kvalmark::file_handle input = kvalmark::no_file;
  kvalmark::file_identity identity;
  if (ops.open_read(kvalmark::rating_file_name, input) || ops.identify(input, identity)) return 1;
  kvalmark::file_handle output = kvalmark::no_file;
  if (ops.create(kvalmark::result_file_name, {kvalmark::rating_file_name, identity}, output)) {
    return 1;
  }
  const bool done = read_to_end(ops, input) && write_bytes(ops, output, bytes);
  const bool closed = !ops.close(input) && !ops.close(output);
  return done && closed ? 0 : 1;
}
