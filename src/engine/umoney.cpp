/*
 * Turns text into exact counts of ten-thousandths (ticks) and back, and guards the limits on the
 * way. Parsing and formatting work on digits and 128-bit integers, so no binary fraction creeps
 * in; only conversion and division pass through long double, and both come back through one range
 * check and rounding step. Ties go to the even neighbour on each of these paths, and they must
 * agree on that. Failures are thrown as EConvertError with a text that can be shown.
 */
#include "engine/umoney.h"

#include <QRegularExpression>
#include <SQLiteCpp/Column.h>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void Fail(const QString& text) {
  throw EConvertError(("'" + text + "' is not a valid amount").toStdString());
}

// Rounds a non-negative 128-bit count of 10^-extra units to whole units, ties to even.
__int128 RoundDropped(__int128 kept, const QString& dropped) {
  if (dropped.isEmpty()) return kept;
  const QChar first = dropped.front();
  bool restZero = true;
  for (int i = 1; i < dropped.size(); ++i)
    if (dropped[i] != QLatin1Char('0')) {
      restZero = false;
      break;
    }
  // "5" dropped after 2 keeps 2, but after 3 gives 4; "51" dropped after 2 gives 3, being more
  // than half.
  if (first > QLatin1Char('5') || (first == QLatin1Char('5') && !restZero)) return kept + 1;
  if (first == QLatin1Char('5') && restZero) return (kept % 2 == 0) ? kept : kept + 1;
  return kept;
}

// 12350 ticks at two decimals: div is 100, q is 123 and r is 50, an exact half. As q is odd it
// becomes 124, so the text is 1.24; 12250 ticks stay at 1.22.
QString Digits(std::int64_t ticks, int digits, bool group) {
  if (digits < 0) digits = 0;
  if (digits > 4) digits = 4;
  const bool negative = ticks < 0;
  // Magnitude as unsigned so the most negative value is safe.
  unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(ticks)))
                                   : static_cast<unsigned __int128>(ticks);
  unsigned __int128 div = 1;
  for (int i = digits; i < 4; ++i) div *= 10;
  unsigned __int128 q = mag / div;
  const unsigned __int128 r = mag % div;
  if (div > 1) {
    const unsigned __int128 half = div / 2;
    if (r > half || (r == half && (q % 2) == 1)) ++q;
  }
  unsigned __int128 scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  unsigned __int128 whole = q / scale;
  const unsigned __int128 frac = q % scale;

  QString w;
  if (whole == 0) w = QStringLiteral("0");
  int count = 0;
  while (whole > 0) {
    // Digits are prepended from the right, and the comma goes in only when another digit follows,
    // so it cannot lead the number.
    if (group && count > 0 && count % 3 == 0) w.prepend(QLatin1Char(','));
    w.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(whole % 10))));
    whole /= 10;
    ++count;
  }
  // The sign depends on the rounded value: -40 ticks at two decimals give 0.00, not -0.00.
  QString out = (negative && (q != 0)) ? QStringLiteral("-") + w : w;
  if (digits > 0) {
    QString f = QString::number(static_cast<qulonglong>(frac));
    // The fraction loses its leading zeros as a number, so 5 must be padded back to "05".
    out += QLatin1Char('.') + f.rightJustified(digits, QLatin1Char('0'));
  }
  return out;
}

}  // namespace

namespace {
Money FromScaled(long double scaled) {
  // A zero rate or divisor yields an infinity or NaN, which is caught here. Stopping at half the
  // range keeps the cast to 64 bits well inside its limits.
  if (!std::isfinite(scaled) || std::fabs(scaled) > static_cast<long double>(kMax) / 2)
    throw EConvertError("The amount is out of range.");
  // nearbyintl follows the current rounding mode, so the mode is set first: 2.5 becomes 2 and 3.5
  // becomes 4. It stays set for the thread afterwards.
  std::fesetround(FE_TONEAREST);
  return Money::FromTicks(static_cast<std::int64_t>(std::nearbyintl(scaled)));
}
}  // namespace

// Reads sign, digits, fraction and exponent in turn, then requires that nothing is left over. The
// digits are joined into one whole number and shifted to ticks without floating point.
Money Money::Parse(const QString& input) {
  const QString text = input.trimmed();
  int i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  QString intDigits, fracDigits;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) intDigits += text[i++];
  if (i < text.size() && text[i] == QLatin1Char('.')) {
    ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) fracDigits += text[i++];
  }
  if (intDigits.isEmpty() && fracDigits.isEmpty()) Fail(input);
  long long exponent = 0;
  if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    ++i;
    bool expNeg = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
      expNeg = text[i] == QLatin1Char('-');
      ++i;
    }
    QString e;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) e += text[i++];
    // Six exponent digits at most keep the shift arithmetic far from overflow.
    if (e.isEmpty() || e.size() > 6) Fail(input);
    exponent = expNeg ? -e.toLongLong() : e.toLongLong();
  }
  if (i != text.size()) Fail(input);

  QString mantissa = intDigits + fracDigits;
  while (mantissa.size() > 1 && mantissa.front() == QLatin1Char('0')) mantissa.remove(0, 1);
  // For "12.5" the mantissa is 125 and the shift 0 - 1 + 4 = 3, giving 125000 ticks.
  const long long shift = exponent - fracDigits.size() + 4;  // power of ten to reach ticks
  __int128 ticks = 0;
  const __int128 limit = static_cast<__int128>(kMax);
  if (shift >= 0) {
    // Nineteen digits fit easily in 128 bits, so the exact limit can wait until the end. Zero is
    // exempt because no exponent makes it larger.
    if (mantissa != QLatin1String("0") && mantissa.size() + shift > 19) Fail(input);
    for (QChar c : mantissa) ticks = ticks * 10 + (c.unicode() - '0');
    for (long long s = 0; s < shift; ++s) ticks *= 10;
  } else {
    // How many leading digits are whole ticks. "1.23456" has shift -1 and keeps 5 of 6 digits:
    // 12345 with "6" dropped, rounded to 12346.
    const long long keep = static_cast<long long>(mantissa.size()) + shift;
    QString kept = keep > 0 ? mantissa.left(static_cast<int>(keep)) : QString();
    // When no digit reaches a tick, zeros keep the distance: "0.000006" drops "06", which rounds
    // to 0; a bare "6" would round up to a tick.
    QString dropped =
        keep > 0 ? mantissa.mid(static_cast<int>(keep))
                 : QString(static_cast<int>(std::min<long long>(-keep, 64)), QLatin1Char('0')) +
                       mantissa;
    if (keep < 0 && -keep > 64) dropped = QStringLiteral("0");  // far below a tick
    if (kept.size() > 19) Fail(input);
    for (QChar c : kept) ticks = ticks * 10 + (c.unicode() - '0');
    ticks = RoundDropped(ticks, dropped);
  }
  // Tested after rounding, which may have added the one tick too many. The limit is the same for
  // both signs, so the lowest 64-bit value cannot be entered.
  if (ticks > limit) Fail(input);
  return FromTicks(static_cast<std::int64_t>(negative ? -ticks : ticks));
}

// Both sides are in ticks, so the scale cancels and needs no correction.
Money Money::Converted(long double rateFrom, long double rateTo) const {
  return FromScaled(static_cast<long double>(m_ticks) / rateFrom * rateTo);
}

Money Money::DividedBy(long double divisor) const {
  return FromScaled(static_cast<long double>(m_ticks) / divisor);
}

QString Money::Format(int digits) const { return Digits(m_ticks, digits, true); }

QString Money::FormatMask(int digits) const { return Digits(m_ticks, digits, false); }

QString Money::PlainText() const {
  // Four decimals are always asked for, so a point is present and trimming zeros stops there:
  // "100.0000" becomes "100." and then "100".
  QString s = Digits(m_ticks, 4, false);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

void Money::OutOfRange() {
  throw EConvertError(
      "A total leaves the range of amounts Tillwick can hold (922,337,203,685,477.5807 either "
      "way).");
}

QString AmountTooLargeText(Money amount) {
  // As many decimals as the amount has, at least two: the text names it exactly.
  int digits = 4;
  // Each trailing zero tick digit saves one decimal: a fraction of .1250 shows three, .5000 stops
  // at two.
  for (std::int64_t t = amount.Ticks(); digits > 2 && t % 10 == 0; t /= 10) --digits;
  return QStringLiteral("The amount %1 is larger than the largest amount Tillwick stores, %2.")
      .arg(amount.Format(digits), QLatin1String(kMaxStoredAmountText));
}

void CheckStoredAmount(Money amount) {
  if (!IsStorableAmount(amount)) throw EConvertError(AmountTooLargeText(amount).toStdString());
}

Money ColumnMoney(const SQLite::Column& column) {
  if (column.isNull()) return Money();
  if (!column.isInteger())
    throw EConvertError(std::string("'") + column.getText() + "' is not a stored amount");
  return Money::FromTicks(column.getInt64());
}

bool IsNumber(const QString& text) {
  // The two alternatives let "5." and ".5" through but not a lone ".". [0-9] keeps out the digits
  // of other scripts.
  static const QRegularExpression re(
      QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
  return !text.isEmpty() && re.match(text).hasMatch();
}
