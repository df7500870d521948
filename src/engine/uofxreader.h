#pragma once
// Reading OFX and QFX statements (OFX 1.x SGML and 2.x XML) through libofx.
// libofx reads a cut-off file without complaint, hands amounts as doubles
// (and misreads "1,234.56"), moves dates by their time zone and cuts names,
// so the file's structure and values are read here from its own text, and
// libofx's reading must agree with it: the same transactions in the same
// order with the same ids. What libofx read that the text left empty is kept.
#include "engine/ustatement.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// libofx keeps a file's transactions in one tree and walks the whole tree
// for each one it adds, so its time grows with the square of the rows it is
// given at once, while each call also reads its document type (about 5 ms).
// It is therefore given the file in pieces of this many rows.
inline constexpr size_t kLibofxPieceRows = 1200;

// libofx keeps global state (its message switches, the environment it sets
// for its SGML parser): every use of it, on any thread, holds this lock.
std::timed_mutex& LibofxMutex();
std::unique_lock<std::timed_mutex> LockLibofx();

struct TOfxLayout;
struct TLibofxData;
class TOfxHelper;

// libofx's cross-check of a file the structural reading accepted: libofx
// reads every row, a piece at a time, and must find the same transactions in
// the same order with the same ids. Where the file's text left a row's payee
// or note empty, what libofx read fills it (Fill). It runs on the calling
// thread (Run) or on a thread of its own (Start), so that it overlaps the
// storing of the rows; the bytes must outlive it. A file of more than one
// piece shares its pieces with checker programs (OfxHelperProgram), when
// there are any; the first refusal in file order is the check's.
class TOfxCheck {
 public:
  enum class TState { Idle, Running, Agreed, Failed, Stopped };

  TOfxCheck(std::string_view bytes, std::unique_ptr<TOfxLayout> layout);
  ~TOfxCheck();
  TOfxCheck(const TOfxCheck&) = delete;
  TOfxCheck& operator=(const TOfxCheck&) = delete;

  // On the calling thread; `tick` hears the fraction done before each piece
  // and stops the check (Stopped) when it returns false.
  TState Run(const std::function<bool(double)>& tick = {});
  // On a thread of its own; a stopped check starts again from its beginning.
  void Start();
  // Asks the thread to stop after its current piece (or while it waits for
  // libofx's lock) and waits for it.
  void Stop();
  // Waits at most `wait` for the thread; true once it has ended.
  bool WaitFor(std::chrono::milliseconds wait);

  TState State() const { return m_state.load(); }
  double Fraction() const;
  // Why the file was refused ("The file is damaged: ..."), once Failed.
  const std::string& Error() const { return m_error; }
  int ErrorLine() const { return m_errorLine; }
  // Once Agreed: gives the rows of `file` (the structural reading's) what
  // libofx read where the text left them empty; true when a row changed.
  bool Fill(TStatementFile& file) const;
  // Once Agreed: whether Fill would change a row.
  bool Changes() const { return !m_fills.empty(); }

 private:
  struct TFill {
    size_t statement = 0, row = 0;
    std::string payee, note;  // empty: left as it is
  };
  // What the check of one piece found.
  struct TPiece {
    bool done = false;
    std::string error;  // empty: agreed
    int errorLine = 0;
    std::vector<TFill> fills;
  };
  TState Work(const std::function<bool(double)>& tick);
  void Join();
  void Compare(size_t from, size_t to, const TLibofxData& data, TPiece& out) const;

  std::string_view m_bytes;
  std::unique_ptr<TOfxLayout> m_layout;
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<TOfxHelper*> m_helpers;  // while Work talks to checker programs
  std::condition_variable m_ended;
  std::atomic<TState> m_state{TState::Idle};
  std::atomic<bool> m_stop{false};
  std::atomic<size_t> m_checked{0};
  std::string m_error;
  int m_errorLine = 0;
  std::vector<TFill> m_fills;
};

// The structural reading of an OFX file (refused as "The file is damaged:
// ..."), and libofx's check of it, not yet run. `progress` hears from the
// structural reading over the whole range, as ReadOfx describes.
struct TOfxReading {
  TStatementReadResult result;
  std::unique_ptr<TOfxCheck> check;  // set when the file was read
};
TOfxReading ReadOfxStructure(std::string_view bytes, const TReadProgress& progress = {});

// Reads the bank and credit card statements of an OFX file; investment
// statements are counted and skipped. A file whose elements do not close
// properly, or that libofx cannot read whole, is refused as damaged.
// libofx's messages go to standard error only when TILLWICK_OFX_DEBUG is set.
// `progress` hears from the reading at its start, after every 50 ms of work
// and at its end; when it returns false the reading stops (cancelled).
TStatementReadResult ReadOfx(std::string_view bytes, const TReadProgress& progress = {});

// The structural reading alone, without libofx (the fuzz target's fast path).
TStatementReadResult ScanOfx(std::string_view bytes);
