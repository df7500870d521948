#pragma once
// The checker program (tillwick-ofxcheck), started for one check of a long
// OFX file: it reads pieces of the file with libofx in a process of its own
// while the check's thread reads others, since libofx cannot read twice at
// once in one process.
#include "engine/ulibofxrun.h"

#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

// The checker program's path; empty (the default): every piece is read on
// the check's own thread. Tillwick sets it at start to the program beside
// Marrowby. A check starts up to `count` of them; 0: one less than the
// machine's processors (the storing needs one), at least one, at most 7.
void SetOfxHelperProgram(const std::string& path, unsigned count = 0);
std::string OfxHelperProgram();
unsigned OfxHelperCount();

class TOfxHelper {
 public:
  // Starts `program`; Started() is false when it could not be started.
  explicit TOfxHelper(const std::string& program);
  // Ends the program (killed if it still runs) and waits for it.
  ~TOfxHelper();
  TOfxHelper(const TOfxHelper&) = delete;
  TOfxHelper& operator=(const TOfxHelper&) = delete;

  bool Started() const { return m_pid > 0; }

  // Gives the program a piece to read; false when it is gone. One piece at
  // a time: its answer is received before the next piece is sent.
  bool Send(std::string_view piece);
  enum class TAnswer { Rows, Failure, Gone };
  // libofx's reading of the piece sent: its rows added to `data`, or why
  // libofx could not run. Gone: the program ended, broke the conversation,
  // or was interrupted; Ending() says how it ended.
  TAnswer Receive(TLibofxData& data, std::string& why);
  // From any thread: the Read in progress and every later one answer Gone.
  void Interrupt();
  // Once Gone: "was stopped by signal 9", "ended with code 1", ...
  std::string Ending();

 private:
  // Kills the program (if it still runs) and waits for it.
  void Reap();

  pid_t m_pid = -1;
  int m_fd = -1;
  int m_status = 0;
  bool m_reaped = false;
};
