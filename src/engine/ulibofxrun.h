#pragma once
// libofx's reading of one piece of an OFX file, and the few bytes that carry
// a piece to the checker program and its reading back. Plain C++ over
// libofx: the checker program links this and nothing else of Tillwick.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What libofx reported, in the order it reported it.
struct TLibofxRow {
  std::string fitId, name, memo, checkNumber;
  bool investment = false;
};
struct TLibofxData {
  std::vector<TLibofxRow> rows;
};

// libofx reads files only: each piece goes through one private temporary
// file. libofx's messages go to standard error only when TILLWICK_OFX_DEBUG
// is set. Not for two threads at once: libofx keeps global state.
class TLibofxRunner {
 public:
  TLibofxRunner();
  ~TLibofxRunner();
  TLibofxRunner(const TLibofxRunner&) = delete;
  TLibofxRunner& operator=(const TLibofxRunner&) = delete;

  // Why the last Run failed (or why none can run), without a full stop.
  const std::string& Error() const { return m_error; }
  // Adds what libofx reads of `bytes` to `data`.
  bool Run(std::string_view bytes, TLibofxData& data);

 private:
  bool m_debug;
  std::string m_dtd, m_path, m_error;
  int m_fd = -1;
};

// libofx sets these for its SGML parser on every call (putenv). Set once
// before any thread may read the environment: libofx's later calls then only
// replace their values, never the environment's table.
void PrepareLibofxEnvironment();

// The checker program's conversation, over one stream each way:
//   piece:  u64 length, the bytes
//   reply:  u64 length, then
//           u8 0, u32 rows, per row u8 investment and four
//           texts (u32 length, bytes): id, name, memo, cheque number; or
//           u8 1, one text: why libofx could not run
// Numbers are little-endian. A reply is read whole, then taken apart
// without reading past its end.
inline constexpr std::uint64_t kLargestLibofxPiece = std::uint64_t{1} << 31;

// Whole writes and reads over a descriptor; false when the other end is gone.
bool WriteAll(int fd, std::string_view bytes);
bool ReadExactly(int fd, char* into, size_t size);

std::string PieceMessage(std::string_view piece);
std::string ReplyMessage(const TLibofxData& data);
std::string FailureReply(const std::string& why);

enum class TReplyRead { Rows, Failure, Broken };
// Reads one reply: its rows added to `data`, or libofx's failure into `why`.
// Broken: the stream ended or does not hold a reply.
TReplyRead ReadReply(int fd, TLibofxData& data, std::string& why);
