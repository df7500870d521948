#pragma once
// The one way Tillwick and Marrowby write a file that replaces another: the
// new text goes to a temporary file beside the target, every write and the
// flush to the disk are checked, and only a complete file is renamed over the
// target. A failure leaves the old file exactly as it was and says why.
//
// Qt Core and POSIX only: Tillwick links it (tw_atomicfile, through tw_store
// or alone); Marrowby, which links nothing of Tillwick's, compiles this
// source into itself.
#include <QByteArray>
#include <QIODevice>
#include <QString>

// What a write came to: `error` is empty when the file is in place, else the
// reason as the system gives it ("No space left on device", "File too large")
// or one of ours ("The file is read-only.").
struct [[nodiscard]] TWriteResult {
  QString error;
  bool Ok() const { return error.isEmpty(); }
  explicit operator bool() const { return Ok(); }
};

class TAtomicFile : public QIODevice {
 public:
  enum class TFallback {
    None,
    // When the folder takes no new files but the file exists and may be
    // written, the file is rewritten in place: its new size is claimed on the
    // disk first, so a full disk fails before a byte of the old text changes.
    RewriteInPlace,
  };

  // A symbolic link `path` is followed to its target (the link stays a link).
  explicit TAtomicFile(const QString& path, TFallback fallback = TFallback::None);
  ~TAtomicFile() override;  // a file not committed is removed, the target untouched

  // Refuses a target that is read-only or not a plain file and a folder that
  // takes no new file; else makes the temporary file. False: see Error().
  bool Open();
  // Flushes the written text to the disk and renames it over the target.
  // False, the target as it was, after any failed write or step.
  bool Commit();
  // Gives up: the temporary file goes, the target stays as it was.
  void Discard();

  // The first failure (empty when none). A write after a failure writes nothing.
  QString Error() const { return m_error; }

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  bool Fail(const QString& reason);
  bool FailErrno(int err);

  QString m_path;
  QString m_target;
  QString m_temp;        // empty when writing in place
  QByteArray m_inPlace;  // the text to write in place, kept until Commit
  TFallback m_fallback;
  QString m_error;
  int m_fd = -1;
  unsigned m_mode = 0;  // the target's permission bits, kept on the new file
  bool m_hasOwner = false;
  unsigned m_uid = 0, m_gid = 0;
};

// Writes all `size` bytes to the descriptor, a short write or EINTR
// continued; false, errno set, when a write fails. The writer's own loop, for
// work files that others (libzip, SQLite) open by name.
bool WriteFully(int fd, const char* data, qint64 size);

// Writes `bytes` as the whole of the file at `path` through a TAtomicFile.
TWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                 TAtomicFile::TFallback fallback = TAtomicFile::TFallback::None);
