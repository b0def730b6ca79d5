#include "engine/text/NumberText.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// fmt's "{}" gives the shortest round-trip digits, but picks fixed or
// scientific by the exponent alone; this lays the same digits out by length.
template <class T>
void AppendShortest(std::string& out, T v) {
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  if (std::signbit(v)) out += '-';
  v = std::fabs(v);
  if (std::isinf(v)) {
    out += "inf";
    return;
  }
  if (v == 0) {
    out += '0';
    return;
  }
  char buf[64];
  const char* end = fmt::format_to_n(buf, sizeof buf, "{}", v).out;
  // Split fmt's text into significant digits and a decimal exponent.
  std::string digits;
  int pointAt = -1;  // digits before the decimal point
  int exponent = 0;
  for (const char* p = buf; p < end; ++p) {
    if (*p == '.') {
      pointAt = static_cast<int>(digits.size());
    } else if (*p == 'e') {
      // fmt's text is not terminated: read the exponent up to its end.
      const bool negative = p + 1 < end && p[1] == '-';
      for (const char* q = p + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
      if (negative) exponent = -exponent;
      break;
    } else {
      digits += *p;
    }
  }
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  // Leading zeros of a fixed text such as "0.0001" are not significant.
  std::size_t lead = 0;
  while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
  digits.erase(0, lead);
  pointAt -= static_cast<int>(lead);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
  // value = 0.d1d2d3... x 10^(decimal), i.e. d1.d2d3... x 10^(sci)
  const int sci = pointAt + exponent - 1;
  const int n = static_cast<int>(digits.size());

  std::string scientific(1, digits[0]);
  if (n > 1) scientific += '.' + digits.substr(1);
  scientific += sci < 0 ? "e-" : "e+";
  const int absExp = sci < 0 ? -sci : sci;
  if (absExp < 10) scientific += '0';
  scientific += std::to_string(absExp);

  // Fixed notation has at least sci + 1 characters: skip it where that already loses.
  if (sci + 1 > static_cast<int>(scientific.size())) {
    out += scientific;
    return;
  }
  std::string fixed;
  if (sci >= 0) {
    if (n <= sci + 1) {
      // A whole number: fixed notation spells its exact value, as printf does,
      // not the shortest digits padded with zeros.
      fixed = fmt::format("{:.0f}", static_cast<double>(v));
    } else {
      fixed = digits.substr(0, static_cast<std::size_t>(sci + 1)) + '.' +
              digits.substr(static_cast<std::size_t>(sci + 1));
    }
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-sci - 1), '0') + digits;
  }
  out += fixed.size() <= scientific.size() ? fixed : scientific;
}

bool PlainDecimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::size_t mantissa = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissa;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++mantissa;
  }
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (digits == 0) return false;
  }
  return i == t.size();
}

template <class T, class Parse>
bool ParseWith(std::string_view text, T& out, Parse parse) {
  if (!PlainDecimal(text)) return false;
  const std::string copy(text);  // strtod needs a terminated string
  errno = 0;
  char* end = nullptr;
  const T v = parse(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  // ERANGE on underflow still gives the nearest value; only overflow is refused.
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

}  // namespace

void AppendShortestText(std::string& out, double v) {
  AppendShortest(out, v);
}
void AppendShortestText(std::string& out, float v) {
  AppendShortest(out, v);
}

std::string ShortestText(double v) {
  std::string s;
  AppendShortest(s, v);
  return s;
}

std::string ShortestText(float v) {
  std::string s;
  AppendShortest(s, v);
  return s;
}

bool ParseNumber(std::string_view text, double& out) {
  return ParseWith(text, out, [](const char* s, char** e) { return std::strtod(s, e); });
}

bool ParseNumber(std::string_view text, float& out) {
  return ParseWith(text, out, [](const char* s, char** e) { return std::strtof(s, e); });
}

}  // namespace engine
