// On Windows the C runtime opens stdout and stderr in text mode, which would
// turn every "\n" of the messages into CR LF. The messages stay byte for byte
// as on Linux instead: a terminal shows a lone LF as a line end anyway, and
// scripts reading the output see the same bytes on both systems. This is set
// before main runs, so no output can come before it.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool binary_stdio = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
