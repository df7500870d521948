/*
 * Hands pieces of an OFX file to libofx and carries the pieces and the results between two
 * processes. A piece is copied into a temporary file; while libofx parses it, a callback adds one
 * row per reported transaction to the caller's TLibofxData. The rows, or the reason there are
 * none, are packed into a length-prefixed reply, which the receiving side reads whole before
 * unpacking it. Packing and unpacking are written by hand, so field order and widths must change
 * on both sides together.
 */
#include "engine/ulibofxrun.h"

#include <libofx/libofx.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// libofx's message switches (exported, not declared in its header).
extern "C" {
extern int ofx_PARSER_msg, ofx_DEBUG_msg, ofx_DEBUG1_msg, ofx_DEBUG2_msg, ofx_DEBUG3_msg,
    ofx_DEBUG4_msg, ofx_DEBUG5_msg, ofx_STATUS_msg, ofx_INFO_msg, ofx_WARNING_msg, ofx_ERROR_msg;
}

namespace {

// A text field of libofx's record: its arrays are not always terminated.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so an array filled to its last byte without a terminator gives exactly N
  // characters.
  return std::string(field, strnlen(field, N));
}

// libofx calls this while libofx_proc_file runs; `data` is the TLibofxData pointer that Run
// registered with the context.
int OnTransaction(const OfxTransactionData d, void* data) {
  auto* out = static_cast<TLibofxData*>(data);
  TLibofxRow r;
  // A field without its valid flag is not read, and its text in the row stays empty.
  if (d.fi_id_valid) r.fitId = FieldText(d.fi_id);
  if (d.name_valid) r.name = FieldText(d.name);
  if (d.memo_valid) r.memo = FieldText(d.memo);
  if (d.check_number_valid) r.checkNumber = FieldText(d.check_number);
  // Either the transaction's own type or its account's type marks the row. account_ptr may be
  // null, so it is tested before the account is looked at.
  r.investment = d.invtransactiontype_valid ||
                 (d.account_ptr && d.account_ptr->account_type_valid &&
                  (d.account_ptr->account_type == OfxAccountData::OFX_INVESTMENT ||
                   d.account_ptr->account_type == OfxAccountData::OFX_401K));
  out->rows.push_back(std::move(r));
  return 0;
}

// libofx's DTD folder: its own default, else where Debian and a source
// install put it. Empty when none holds the DTDs.
std::string DtdFolder() {
  // A non-empty OFX_DTD_PATH wins and is returned as it stands, without a look into the folder.
  if (const char* env = std::getenv("OFX_DTD_PATH"); env && *env) return env;
  static const char* const kFolders[] = {"/usr/share/libofx7/libofx/dtd", "/usr/share/libofx/dtd",
                                         "/usr/local/share/libofx/dtd", "/usr/share/libofx7/dtd"};
  for (const char* f : kFolders) {
    struct stat st {};
    // One file stands for the whole set: the first folder holding ofx160.dtd is taken.
    if (stat((std::string(f) + "/ofx160.dtd").c_str(), &st) == 0) return std::string(f) + "/";
  }
  return {};
}

// Lowest byte first: 300 in four bytes becomes 2C 01 00 00. Bits above the given width are
// dropped, so the width must suit the value.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size(), 4);
  out += text;
}

// Reads a reply's numbers and texts from memory, never past its end.
class TReplyReader {
 public:
  explicit TReplyReader(std::string_view bytes) : m_bytes(bytes) {}
  // With too few bytes left, neither `value` nor the reading position changes.
  bool Number(std::uint64_t& value, int bytes) {
    if (m_bytes.size() < static_cast<size_t>(bytes)) return false;
    value = 0;
    // Goes from the highest byte down: for 2C 01 it holds 1, then 1 * 256 + 44 = 300.
    for (int i = bytes - 1; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(m_bytes[static_cast<size_t>(i)]);
    m_bytes.remove_prefix(static_cast<size_t>(bytes));
    return true;
  }
  bool Text(std::string& text) {
    std::uint64_t size = 0;
    // The size is compared with what is left before any byte is taken. On failure the length
    // itself may already be consumed, so the caller has to give up the whole reply.
    if (!Number(size, 4) || size > m_bytes.size()) return false;
    text.assign(m_bytes.substr(0, size));
    m_bytes.remove_prefix(size);
    return true;
  }
  bool AtEnd() const { return m_bytes.empty(); }

 private:
  // The bytes not yet read; each successful read takes its own off the front. This is a view, so
  // the buffer behind it must outlive the reader.
  std::string_view m_bytes;
};

}  // namespace

// Does not throw: a failure leaves m_fd at -1 and its reason in m_error, and Run then refuses at
// once.
TLibofxRunner::TLibofxRunner() : m_debug(std::getenv("TILLWICK_OFX_DEBUG") != nullptr) {
  m_dtd = DtdFolder();
  if (m_dtd.empty()) {
    m_error = "the OFX reader's document type files are missing (install libofx7)";
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tillwick-ofx-XXXXXX";
  // mkstemp writes the real name over the XXXXXX in place, so m_path afterwards names the file
  // that Run passes on and the destructor removes.
  m_fd = mkstemp(m_path.data());
  if (m_fd < 0) m_error = "a temporary copy for the OFX reader cannot be made";
}

TLibofxRunner::~TLibofxRunner() {
  if (m_fd >= 0) {
    close(m_fd);
    unlink(m_path.c_str());
  }
}

bool TLibofxRunner::Run(std::string_view bytes, TLibofxData& data) {
  if (m_fd < 0) return false;
  size_t written = 0;
  // Emptied first, or a piece shorter than the one before would be followed by the old one's tail.
  bool ok = ftruncate(m_fd, 0) == 0;
  while (ok && written < bytes.size()) {
    // pwrite may take only part of the bytes, hence the loop. It leaves the descriptor's own
    // position alone, so no rewind is needed between runs.
    const ssize_t n =
        pwrite(m_fd, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  if (!ok || written != bytes.size()) {
    m_error = "a temporary copy for the OFX reader cannot be written";
    return false;
  }
  const int level = m_debug ? 1 : 0;
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg =
      ofx_DEBUG4_msg = ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg =
          ofx_ERROR_msg = level;
  LibofxContextPtr ctx = libofx_get_new_context();
  libofx_set_dtd_dir(ctx, m_dtd.c_str());
  ofx_set_transaction_cb(ctx, &OnTransaction, &data);
  libofx_proc_file(ctx, m_path.c_str(), OFX);
  libofx_free_context(ctx);
  return true;
}

void PrepareLibofxEnvironment() {
  setenv("SP_CHARSET_FIXED", "1", 1);
  setenv("SP_ENCODING", "ms-dos", 1);
}

// write may accept fewer bytes than offered, so the rest is offered again. An interrupted call is
// repeated; a result of zero counts as failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// An end of stream before `size` bytes gives false, with `into` possibly part filled. A size of
// zero succeeds without reading.
bool ReadExactly(int fd, char* into, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string PieceMessage(std::string_view piece) {
  std::string out;
  out.reserve(piece.size() + 8);
  PutNumber(out, piece.size(), 8);
  out.append(piece);
  return out;
}

// A reply goes as its length and its bytes, so that it is read in one piece.
std::string Framed(std::string body) {
  std::string out;
  out.reserve(body.size() + 8);
  PutNumber(out, body.size(), 8);
  return out + body;
}

std::string ReplyMessage(const TLibofxData& data) {
  std::string out(1, '\0');
  PutNumber(out, data.rows.size(), 4);
  for (const TLibofxRow& r : data.rows) {
    out += r.investment ? '\1' : '\0';
    PutText(out, r.fitId);
    PutText(out, r.name);
    PutText(out, r.memo);
    PutText(out, r.checkNumber);
  }
  return Framed(std::move(out));
}

std::string FailureReply(const std::string& why) {
  std::string out(1, '\1');
  PutText(out, why);
  return Framed(std::move(out));
}

TReplyRead ReadReply(int fd, TLibofxData& data, std::string& why) {
  char size[8];
  if (!ReadExactly(fd, size, sizeof size)) return TReplyRead::Broken;
  std::uint64_t length = 0;
  TReplyReader(std::string_view(size, sizeof size)).Number(length, 8);
  // Checked before the buffer is made, so a damaged length cannot ask for more than 2^31 bytes.
  if (length > kLargestLibofxPiece) return TReplyRead::Broken;
  std::string body(length, '\0');
  if (!ReadExactly(fd, body.data(), length)) return TReplyRead::Broken;
  TReplyReader in(body);
  std::uint64_t kind = 0, count = 0;
  if (!in.Number(kind, 1)) return TReplyRead::Broken;
  // Bytes left over after the text make the reply Broken, though `why` has been overwritten by
  // then.
  if (kind == 1) return in.Text(why) && in.AtEnd() ? TReplyRead::Failure : TReplyRead::Broken;
  if (kind != 0 || !in.Number(count, 4)) return TReplyRead::Broken;
  TLibofxData read;
  // The smallest row takes 17 bytes: the flag and four empty texts of four length bytes each. A
  // 100-byte reply thus reserves at most 5 rows, whatever count it claims.
  read.rows.reserve(std::min<std::uint64_t>(count, length / 17));
  for (std::uint64_t i = 0; i < count; ++i) {
    TLibofxRow r;
    std::uint64_t investment = 0;
    if (!in.Number(investment, 1) || investment > 1 || !in.Text(r.fitId) || !in.Text(r.name) ||
        !in.Text(r.memo) || !in.Text(r.checkNumber))
      return TReplyRead::Broken;
    r.investment = investment == 1;
    read.rows.push_back(std::move(r));
  }
  if (!in.AtEnd()) return TReplyRead::Broken;
  // Rows reach the caller only after the whole reply has passed, so a Broken one leaves `data` as
  // it was.
  for (TLibofxRow& r : read.rows) data.rows.push_back(std::move(r));
  return TReplyRead::Rows;
}
