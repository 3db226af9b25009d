// On Windows a text line ends in CR LF, on the console and in a redirected
// file alike (Notepad of older Windows shows a lone LF as nothing), so
// stdout and stderr stay in the C runtime's text mode, which writes every
// "\n" as CR LF. Set here before main runs, whatever mode the runtime was
// linked to start in, so no output comes before it. The result file is
// written through the file layer, not stdio, and stays byte for byte.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

const bool text_stdio = [] {
  _setmode(_fileno(stdout), _O_TEXT);
  _setmode(_fileno(stderr), _O_TEXT);
  return true;
}();

}  // namespace
