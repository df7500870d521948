#pragma once
// Money: an exact signed count of ten-thousandths. No double ever holds a
// stored amount; conversions round to the nearest ten-thousandth, ties to even.
#include <QString>
#include <compare>
#include <cstdint>
#include <stdexcept>

// Raised when a text cannot be read as an amount or a number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace SQLite {
class Column;
}

class Money {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  static constexpr Money FromTicks(std::int64_t ticks) {
    Money m;
    m.m_ticks = ticks;
    return m;
  }
  static constexpr Money FromUnits(std::int64_t units) { return FromTicks(units * kScale); }
  // Reads "12.5", "-0.0001", "+3", "1e3", " 7 " (surrounding blanks allowed).
  // Digits beyond the fourth decimal are rounded (ties to even). Throws
  // EConvertError for anything else (empty, ".", "1-2", "1,000").
  static Money Parse(const QString& text);

  constexpr std::int64_t Ticks() const { return m_ticks; }
  long double ToLongDouble() const { return static_cast<long double>(m_ticks) / kScale; }
  double ToDouble() const { return static_cast<double>(ToLongDouble()); }

  // amount / rateFrom * rateTo, rounded (the transfer conversion).
  Money Converted(long double rateFrom, long double rateTo) const;
  // amount / divisor, rounded (daily budgets).
  Money DividedBy(long double divisor) const;
  Money Abs() const { return FromTicks(m_ticks < 0 ? -m_ticks : m_ticks); }

  // With thousands separators "," and `digits` decimals: "1,234.50".
  QString Format(int digits) const;
  // The mask form "0.00": no separators, `digits` decimals: "1234.50".
  QString FormatMask(int digits) const;
  // Shortest plain decimal text: 12.5, -0.0001, 0.
  QString PlainText() const;

  // Sums and differences are checked: one that would leave the 64-bit range
  // throws EConvertError instead of wrapping.
  constexpr Money operator-() const { return FromTicks(Sub(0, m_ticks)); }
  constexpr Money operator+(Money o) const { return FromTicks(Add(m_ticks, o.m_ticks)); }
  constexpr Money operator-(Money o) const { return FromTicks(Sub(m_ticks, o.m_ticks)); }
  Money& operator+=(Money o) {
    m_ticks = Add(m_ticks, o.m_ticks);
    return *this;
  }
  Money& operator-=(Money o) {
    m_ticks = Sub(m_ticks, o.m_ticks);
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;
  constexpr bool IsZero() const { return m_ticks == 0; }

 private:
  [[noreturn]] static void OutOfRange();
  static constexpr std::int64_t Add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) OutOfRange();
    return r;
  }
  static constexpr std::int64_t Sub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) OutOfRange();
    return r;
  }

  std::int64_t m_ticks = 0;
};

// The one bound on every amount Tillwick stores, by any route (entry panel,
// calculator, import, budgets): 100,000,000,000 either way, 10^15
// ten-thousandths. It holds every amount the entry panel takes (ten typed
// characters) and the calculator results people use, even in currencies of
// small units, and any 9,223 amounts at the bound still sum inside 64 bits
// (9,223 * 10^15 < 9.22 * 10^18). No bound lets every sum of a book of any
// size fit, so the writers also refuse a row that could take an account's
// total or balance beyond 64 bits (CheckBalanceRoom, the month-total guard of
// the store), and every sum is made with checked adds.
inline constexpr Money MaxStoredAmount = Money::FromUnits(100'000'000'000);
// The bound as messages name it (code that links nothing but this header).
inline constexpr const char* kMaxStoredAmountText = "100,000,000,000.00";

// Not empty and the whole text reads as a decimal number: optional sign,
// digits with "." as decimal point, optional exponent. No blanks around it,
// unlike Money::Parse: the save path's check of what was typed.
bool IsNumber(const QString& text);

// Whether the amount lies within MaxStoredAmount either way.
// (On the ticks: code that links nothing but this header may use it.)
constexpr bool IsStorableAmount(Money amount) {
  return amount.Ticks() <= MaxStoredAmount.Ticks() && amount.Ticks() >= -MaxStoredAmount.Ticks();
}
// "The amount 250,000,000,000.00 is larger than the largest amount Tillwick
// stores, 100,000,000,000.00." (two decimals, more when the amount has them).
QString AmountTooLargeText(Money amount);
// Throws EConvertError with AmountTooLargeText when the amount is beyond the bound.
void CheckStoredAmount(Money amount);

// An amount, sum or budget read from SQLite: always the full 64-bit integer
// (a 32-bit read wraps above 214,748.3647). Null (an empty SUM) reads as 0;
// anything but an integer is not an amount and throws EConvertError.
Money ColumnMoney(const SQLite::Column& column);
