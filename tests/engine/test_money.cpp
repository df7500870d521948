/*
 * Pins down how amounts are parsed, shown and converted when they are held as whole
 * ten-thousandths (ticks). In parsing, formatting and conversion alike, a value halfway between
 * two results goes to the even one. Text that is no amount throws, and IsNumber is tried on its
 * own table at the end.
 */
#include "engine/umoney.h"

#include <gtest/gtest.h>

TEST(Money, ParsesExactTenThousandths) {
  // 0.00015 is 1.5 ticks and goes to 2, 0.00025 is 2.5 and also goes to 2, 0.00035 is 3.5 and goes
  // to 4. The last row is the largest 64-bit value.
  struct Case {
    const char* text;
    long long ticks;
  } cases[] = {
      {"12.5", 125000}, {"-12.50", -125000},
      {"+3", 30000},    {"0.0001", 1},
      {".5", 5000},     {"7.", 70000},
      {" 42 ", 420000}, {"1e3", 10000000},
      {"1.5E-2", 150},  {"0.00005", 0},
      {"0.00015", 2},   {"0.000151", 2},
      {"-0.00005", 0},  {"0.000250", 2},
      {"0.00035", 4},   {"922337203685477.5807", 9223372036854775807LL},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Money::Parse(QString::fromLatin1(c.text)).Ticks(), c.ticks) << c.text;
}

TEST(Money, RefusesWhatIsNotAnAmount) {
  // 922337203685477.5808 is one tick past the largest value, so it is refused rather than wrapped.
  for (const char* bad :
       {"", ".", "-", "1-2", "1,000", "12a", "1e", "--1", "1.2.3", "922337203685477.5808", "1e400"})
    EXPECT_THROW(Money::Parse(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(Money, FormatsWithAndWithoutSeparators) {
  const Money m = Money::Parse("1234.5");
  EXPECT_EQ(m.Format(2), "1,234.50");
  EXPECT_EQ(m.Format(3), "1,234.500");
  EXPECT_EQ(m.FormatMask(2), "1234.50");
  EXPECT_EQ((-m).Format(2), "-1,234.50");
  EXPECT_EQ(Money::Parse("1234567.891").Format(2), "1,234,567.89");
  EXPECT_EQ(Money().Format(2), "0.00");
  EXPECT_EQ(Money::Parse("-0.004").Format(2), "0.00");     // no "-0.00"
  EXPECT_EQ(Money::Parse("0.125").FormatMask(2), "0.12");  // ties to even
  EXPECT_EQ(Money::Parse("0.135").FormatMask(2), "0.14");
  EXPECT_EQ(Money::Parse("12.5").PlainText(), "12.5");
  EXPECT_EQ(Money::Parse("-0.0001").PlainText(), "-0.0001");
  EXPECT_EQ(Money::Parse("-0.5").Format(2), "-0.50");  // as the register shows it
  EXPECT_EQ(Money::Parse("-0.5").FormatMask(3), "-0.500");
  EXPECT_EQ(Money().PlainText(), "0");
}

TEST(Money, ConversionRoundsToNearestTiesToEven) {
  EXPECT_EQ(Money::Parse("100").Converted(1, 1.5), Money::Parse("150"));
  EXPECT_EQ(Money::Parse("100").Converted(2, 1), Money::Parse("50"));
  EXPECT_EQ(Money::Parse("10").Converted(3, 1), Money::Parse("3.3333"));
  // The amount is divided by the first rate and multiplied by the second: 20 / 3 * 1 is 6.6667.
  EXPECT_EQ(Money::Parse("20").Converted(3, 1), Money::Parse("6.6667"));
  // 0.0001 / 2 = 0.00005 exactly: the tie goes to the even tick, 0.
  EXPECT_EQ(Money::Parse("0.0001").Converted(2, 1), Money());
  EXPECT_EQ(Money::Parse("0.0003").Converted(2, 1), Money::Parse("0.0002"));
  EXPECT_EQ(Money::Parse("300").DividedBy(30), Money::Parse("10"));
  EXPECT_EQ(Money::Parse("100").DividedBy(7), Money::Parse("14.2857"));
  // A first rate of 0 would divide by zero and is refused.
  EXPECT_THROW(Money::Parse("1").Converted(0, 1), EConvertError);
}

TEST(IsNumber, Table) {
  for (const char* yes : {"0", "12", "-3.5", "+.5", "7.", "1e3", "1.5E-2"})
    EXPECT_TRUE(IsNumber(yes)) << yes;
  // Spaces at either end are refused here, although Money::Parse takes " 42 ".
  for (const char* no : {"", ".", "-", "1-2", "1,0", " 1", "1 ", "e3", "abc", "1e"})
    EXPECT_FALSE(IsNumber(no)) << no;
}
