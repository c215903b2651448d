#include <gtest/gtest.h>

#include <cmath>

#include "core/core.h"

TEST(Format, FixedRoundsExactHalvesAwayFromZero) {
  struct Case {
    double Value;
    int Decimals;
    size_t Width;
    const char* Text;
  };
  const Case cases[] = {
      {0.0625, 3, 0, "0.063"},           // glibc rounds this tie to even: 0.062
      {-0.0625, 3, 0, "-0.063"},
      {0.1875, 3, 0, "0.188"},
      {std::nextafter(0.0625, 0.0), 3, 0, "0.062"},  // just below the tie
      {std::nextafter(0.0625, 1.0), 3, 0, "0.063"},  // just above
      {1.0005, 3, 0, "1.000"},           // the double lies below the half
      {0.0015, 3, 0, "0.002"},           // and this one above it
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {0.0, 3, 0, "0.000"},
      {0.00390625, 3, 0, "0.004"},
      {-0.0001, 3, 0, "-0.000"},         // the sign stays, as in printf
      {9.9995, 3, 0, "9.999"},
      {9.99951171875, 3, 0, "10.000"},   // the carry adds a digit
      {127.99609375, 3, 0, "127.996"},
      {10.0078125, 6, 12, "00010.007813"},
      {12.0, 6, 12, "00012.000000"},
      {-12.5, 6, 12, "-0012.500000"},
      {123456.0, 6, 12, "123456.000000"},  // wider than the field: nothing is cut
      {1e20, 1, 0, "100000000000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.Value, c.Decimals, c.Width), c.Text) << c.Value;
}

TEST(Format, GeneralKeepsSixDigitsAndThreeExponentDigits) {
  struct Case {
    double Value;
    const char* Text;
  };
  const Case cases[] = {
      {15.0, "15"},
      {7.5, "7.5"},
      {29.97f, "29.97"},
      {0.5, "0.5"},
      {100000.0, "100000"},
      {999999.0, "999999"},
      {123456.5, "123457"},          // a tie: glibc gives 123456
      {999999.5, "1e+006"},          // the carry switches to the exponent form
      {1e6, "1e+006"},
      {1234567.0, "1.23457e+006"},
      {1.5e-5f, "1.5e-005"},
      {0.0001f, "0.0001"},           // 9.99999974e-05 rounds up into the fixed form
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      {1e100, "1e+100"},
      {1e-300, "1e-300"},
      {0.0, "0"},
      {-2.25, "-2.25"},
      {INFINITY, "inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.Value), c.Text) << c.Value;
}
