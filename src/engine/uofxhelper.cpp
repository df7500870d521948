/*
 * Runs a checker program as a child process and talks to it over one socket pair, whose far end is
 * the child's standard input and output. The constructor starts the child, Send and Receive then
 * alternate on the socket, and Ending turns the exit status into words once the conversation has
 * broken. Interrupt may come from another thread while Receive is blocked. The program path and
 * count are process-wide settings under one mutex.
 */
#include "engine/uofxhelper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::mutex& ProgramMutex() {
  static std::mutex m;
  return m;
}
std::string& Program() {
  static std::string program;
  return program;
}
unsigned& Count() {
  static unsigned count = 0;
  return count;
}

// Writes to a socket whose reader may be gone: an error, never SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A stream socket may take only part of the bytes, so the rest goes in the next round.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void SetOfxHelperProgram(const std::string& path, unsigned count) {
  const std::lock_guard<std::mutex> lock(ProgramMutex());
  Program() = path;
  Count() = count;
}

std::string OfxHelperProgram() {
  const std::lock_guard<std::mutex> lock(ProgramMutex());
  return Program();
}

unsigned OfxHelperCount() {
  {
    const std::lock_guard<std::mutex> lock(ProgramMutex());
    if (Count() > 0) return Count();
  }
  const unsigned processors = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when it cannot tell, which gives 1 here; 4 processors give
  // 3, and 16 give 7. A count that was set explicitly is returned above without this limit.
  return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 7u);
}

TOfxHelper::TOfxHelper(const std::string& program) {
  // Every early return leaves m_pid and m_fd at -1, which the other methods take as not started.
  if (program.empty() || access(program.c_str(), X_OK) != 0) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  // Its end of the conversation is its standard input and output; nothing
  // else of Tillwick's open files (the data file above all) goes with it.
  posix_spawn_file_actions_adddup2(&files, ends[1], 0);
  posix_spawn_file_actions_adddup2(&files, ends[1], 1);
  if (!std::getenv("TILLWICK_OFX_DEBUG"))
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // File actions run in the order added, so this must follow the dup2 calls that still need
  // ends[1].
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
  // child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &files, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  // With this copy left open, the child's exit would not show as end of file on ends[0].
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return;
  }
  m_pid = pid;
  m_fd = ends[0];
}

TOfxHelper::~TOfxHelper() {
  if (m_fd >= 0) close(m_fd);
  if (m_pid > 0) Reap();
}

bool TOfxHelper::Send(std::string_view piece) {
  return m_fd >= 0 && SendAll(m_fd, PieceMessage(piece));
}

TOfxHelper::TAnswer TOfxHelper::Receive(TLibofxData& data, std::string& why) {
  if (m_fd < 0) return TAnswer::Gone;
  switch (ReadReply(m_fd, data, why)) {
    case TReplyRead::Rows:
      return TAnswer::Rows;
    case TReplyRead::Failure:
      return TAnswer::Failure;
    case TReplyRead::Broken:
      break;
  }
  return TAnswer::Gone;
}

void TOfxHelper::Interrupt() {
  // shutdown wakes a blocked read but keeps the descriptor number taken until the destructor
  // closes it.
  if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
}

void TOfxHelper::Reap() {
  // Once waited for, the pid may belong to another process, so it must not be signalled again.
  if (m_reaped || m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  while (waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
  }
  m_reaped = true;
}

std::string TOfxHelper::Ending() {
  if (m_pid <= 0) return "could not be started";
  if (!m_reaped) {
    // Its end of the conversation closes a moment before it has ended.
    for (int i = 0; i < 100 && !m_reaped; ++i) {
      // Returns 0 while the child still runs; 100 tries 10 ms apart wait about a second.
      const pid_t r = waitpid(m_pid, &m_status, WNOHANG);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {  // reaped elsewhere: how it ended is not known here
        m_reaped = true;
        return "ended";
      }
      if (r == m_pid) {
        m_reaped = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!m_reaped) {
      Reap();
      return "stopped answering";
    }
  }
  if (WIFSIGNALED(m_status)) return "was stopped by signal " + std::to_string(WTERMSIG(m_status));
  if (WIFEXITED(m_status)) return "ended with code " + std::to_string(WEXITSTATUS(m_status));
  return "ended";
}
