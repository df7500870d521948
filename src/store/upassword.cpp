// The file password record: an Argon2id string (marker, parameters, fresh
// salt and key) written by libsodium, or a legacy plain password from older
// files. The record is only ever verified or replaced, never shown.
#include "store/ustore.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void EnsureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("The password library could not be initialised.");
}
}  // namespace

bool IsHashedPasswordRecord(const QString& record) {
  return record.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

QString MakePasswordRecord(const QString& password) {
  EnsureSodium();
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_argon2id_STRBYTES];
  if (crypto_pwhash_argon2id_str(out, utf8.constData(),
                                 static_cast<unsigned long long>(utf8.size()),
                                 crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("Out of memory while protecting the password.");
  return QString::fromLatin1(out);
}

bool VerifyPasswordRecord(const QString& record, const QString& typed) {
  if (record.isEmpty()) return true;
  const QByteArray t = typed.toUtf8();
  if (IsHashedPasswordRecord(record)) {
    EnsureSodium();
    const QByteArray r = record.toLatin1();
    return crypto_pwhash_argon2id_str_verify(r.constData(), t.constData(),
                                             static_cast<unsigned long long>(t.size())) == 0;
  }
  // Legacy plain form: exactly the stored text, letter case included.
  const QByteArray r = record.toUtf8();
  return r.size() == t.size() && sodium_memcmp(r.constData(), t.constData(), r.size()) == 0;
}
