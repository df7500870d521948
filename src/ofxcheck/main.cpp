// tillwick-ofxcheck: reads the pieces of an OFX file that Tillwick sends on
// standard input with libofx and answers with what libofx reported, piece by
// piece, on standard output. libofx keeps global state, so a second reading
// at the same time needs a process of its own. Ends at the end of its input,
// and with Tillwick.
#include "engine/ulibofxrun.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr,
                 "tillwick-ofxcheck takes no arguments: Tillwick starts it to read OFX files.\n");
    return 2;
  }
  // Tillwick gone (even killed): nobody is left to read the answers.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  PrepareLibofxEnvironment();
  TLibofxRunner runner;
  std::string piece;
  for (;;) {
    char size[8];
    if (!ReadExactly(0, size, sizeof size)) return 0;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(size[i]);
    if (length > kLargestLibofxPiece) return 1;
    piece.resize(length);
    if (!ReadExactly(0, piece.data(), length)) return 1;
    TLibofxData data;
    const std::string reply =
        runner.Run(piece, data) ? ReplyMessage(data) : FailureReply(runner.Error());
    if (!WriteAll(1, reply)) return 1;
  }
}
