// Number formatting that rounds the exact binary value, halves away from zero.
// The C library rounds such halves to even, so the digits are worked out here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/core.h"

namespace {

// A finite magnitude as decimal digits: the value is Digits × 10^-Scale.
struct Decimal {
  std::string Digits;  // most significant first
  int Scale;
};

void MultiplyDigits(std::string& digits, int factor) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int product = (*it - '0') * factor + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
}

// Every double is m × 2^e with an integer m; m × 2^-k is m × 5^k / 10^k.
Decimal ExactDecimal(double magnitude) {
  int exponent = 0;
  double fraction = std::frexp(magnitude, &exponent);
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  Decimal decimal{std::to_string(mantissa), 0};
  for (; exponent > 0; exponent--) MultiplyDigits(decimal.Digits, 2);
  for (; exponent < 0; exponent++, decimal.Scale++) MultiplyDigits(decimal.Digits, 5);
  // At least one digit before the decimal point.
  if (decimal.Digits.size() <= static_cast<size_t>(decimal.Scale))
    decimal.Digits.insert(0, decimal.Scale + 1 - decimal.Digits.size(), '0');
  return decimal;
}

// Keeps all but the last dropped digits, rounding half away from zero.
// Returns true when the carry added a digit in front.
bool DropDigits(std::string& digits, size_t dropped) {
  bool roundUp = dropped > 0 && digits[digits.size() - dropped] >= '5';
  digits.resize(digits.size() - dropped);
  if (!roundUp) return false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

void StripTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string FormatFixed(double value, int decimals, size_t width) {
  if (!std::isfinite(value)) return NonFinite(value);
  Decimal decimal = ExactDecimal(std::fabs(value));
  std::string& digits = decimal.Digits;
  if (decimal.Scale > decimals)
    DropDigits(digits, decimal.Scale - decimals);
  else
    digits.append(decimals - decimal.Scale, '0');
  std::string number = digits.substr(0, digits.size() - decimals);
  number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  if (decimals > 0) number.append(".").append(digits, digits.size() - decimals);
  std::string sign = std::signbit(value) ? "-" : "";
  if (sign.size() + number.size() < width) number.insert(0, width - sign.size() - number.size(), '0');
  return sign + number;
}

std::string FormatGeneral(double value) {
  constexpr int Precision = 6;
  if (!std::isfinite(value)) return NonFinite(value);
  std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";

  Decimal decimal = ExactDecimal(std::fabs(value));
  std::string digits = decimal.Digits.substr(decimal.Digits.find_first_not_of('0'));
  int exponent = static_cast<int>(digits.size()) - decimal.Scale - 1;  // of the leading digit
  if (digits.size() > Precision) {
    if (DropDigits(digits, digits.size() - Precision)) {
      exponent++;
      digits.pop_back();
    }
  }
  digits.append(Precision - digits.size(), '0');

  std::string text;
  if (exponent < -4 || exponent >= Precision) {
    text = digits.substr(0, 1) + "." + digits.substr(1);
    StripTrailingZeros(text);
    std::string power = std::to_string(std::abs(exponent));
    text += std::string(exponent < 0 ? "e-" : "e+") + std::string(power.size() < 3 ? 3 - power.size() : 0, '0') + power;
  } else if (exponent >= 0) {
    text = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    StripTrailingZeros(text);
  } else {
    text = "0." + std::string(-exponent - 1, '0') + digits;
    StripTrailingZeros(text);
  }
  return sign + text;
}
