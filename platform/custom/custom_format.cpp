#include "custom_format.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace custom_detail {

std::string UndoublePercent(const std::string& doubled) {
  std::string out;
  out.reserve(doubled.size());
  for (size_t i = 0; i < doubled.size(); ++i) {
    out += doubled[i];
    if (doubled[i] == '%' && i + 1 < doubled.size() && doubled[i + 1] == '%') ++i;
  }
  return out;
}

FormatSpec ParseFormat(const std::string& f) {
  FormatSpec s;
  size_t i = 0;
  bool found = false;
  while (i < f.size()) {
    char c = f[i];
    if (c != '%') {
      (found ? s.suffix : s.prefix) += c;
      ++i;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {  // a literal percent sign
      (found ? s.suffix : s.prefix) += '%';
      i += 2;
      continue;
    }
    if (found) return FormatSpec{};  // a second conversion
    found = true;
    ++i;
    for (; i < f.size(); ++i) {
      char g = f[i];
      if (g == '-') s.left = true;
      else if (g == '+') s.plus = true;
      else if (g == ' ') s.space = true;
      else if (g == '0') s.zero = true;
      else if (g == '#') s.alt = true;
      else break;
    }
    int w = 0, digits = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
      w = w * 10 + (f[i] - '0');
      ++i;
      if (++digits > 2) return FormatSpec{};
    }
    s.width = w;
    if (i < f.size() && f[i] == '.') {
      ++i;
      int p = 0;
      digits = 0;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        p = p * 10 + (f[i] - '0');
        ++i;
        if (++digits > 2) return FormatSpec{};
      }
      s.precision = p;
    }
    // Length modifiers that printf would accept for these conversions.
    while (i < f.size() && (f[i] == 'l' || f[i] == 'L' || f[i] == 'h')) ++i;
    if (i >= f.size()) return FormatSpec{};
    char conv = f[i++];
    switch (conv) {
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
      case 's': case 'd': case 'i':
        s.conv = conv;
        break;
      default:
        return FormatSpec{};
    }
    if (s.width > 64 || s.precision > 64) return FormatSpec{};
  }
  s.valid = found;
  return s;
}

namespace {

std::string Pad(const FormatSpec& s, std::string body, bool numeric) {
  int w = s.width;
  if (static_cast<int>(body.size()) >= w) return body;
  size_t fill = w - body.size();
  if (s.left) return body + std::string(fill, ' ');
  if (numeric && s.zero) {
    // Zeros go between the sign and the digits; not for inf/nan.
    size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    bool finite = body.find_first_of("0123456789") != std::string::npos &&
                  body.find("inf") == std::string::npos && body.find("nan") == std::string::npos;
    if (finite) return body.insert(at, std::string(fill, '0'));
  }
  return std::string(fill, ' ') + body;
}

}  // namespace

std::string FormatNumber(const FormatSpec& s, double v) {
  if (!s.valid) return std::string();
  if (s.conv == 's') return FormatText(s, std::string());
  std::string body;
  bool neg = std::signbit(v);
  double a = std::fabs(v);
  char buf[512];
  if (std::isnan(v)) {
    body = (s.conv >= 'A' && s.conv <= 'Z') ? "NAN" : "nan";
  } else if (std::isinf(v)) {
    body = (s.conv >= 'A' && s.conv <= 'Z') ? "INF" : "inf";
  } else if (s.conv == 'd' || s.conv == 'i') {
    // An integer conversion shows the value cut towards zero, as a cast
    // would; the digits are at least `precision` long.
    double t = std::trunc(a);
    if (t > 9.0e18) t = 9.0e18;
    long long n = static_cast<long long>(t);
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    body.assign(buf, r.ptr);
    if (s.precision >= 0 && static_cast<int>(body.size()) < s.precision)
      body.insert(0, std::string(s.precision - body.size(), '0'));
    if (s.precision == 0 && n == 0) body.clear();
    if (n == 0) neg = false;
  } else {
    int p = s.precision < 0 ? 6 : s.precision;
    std::chars_format cf = std::chars_format::fixed;
    char c = s.conv;
    if (c == 'e' || c == 'E') cf = std::chars_format::scientific;
    if (c == 'g' || c == 'G') cf = std::chars_format::general;
    if ((c == 'g' || c == 'G') && p == 0) p = 1;
    auto r = std::to_chars(buf, buf + sizeof buf, a, cf, p);
    if (r.ec != std::errc()) return std::string(s.width, '?');
    body.assign(buf, r.ptr);
    if (s.alt && (c == 'f' || c == 'F' || c == 'e' || c == 'E') &&
        body.find('.') == std::string::npos) {
      size_t e = body.find_first_of("eE");
      body.insert(e == std::string::npos ? body.size() : e, ".");
    }
    if (c == 'E' || c == 'G' || c == 'F')
      for (char& ch : body) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (neg) body.insert(0, "-");
  else if (s.plus) body.insert(0, "+");
  else if (s.space) body.insert(0, " ");
  return s.prefix + Pad(s, body, true) + s.suffix;
}

std::string FormatText(const FormatSpec& s, const std::string& text) {
  if (!s.valid) return std::string();
  if (s.conv != 's') return s.prefix + text + s.suffix;
  std::string body = text;
  if (s.precision >= 0 && static_cast<int>(body.size()) > s.precision) body.resize(s.precision);
  return s.prefix + Pad(s, body, false) + s.suffix;
}

FormatSpec WithPrecision(const FormatSpec& spec, int precision) {
  FormatSpec s = spec;
  if (!s.valid || s.conv == 's' || s.conv == 'd' || s.conv == 'i') return s;
  int old = s.precision < 0 ? 6 : s.precision;
  int w = s.width + (precision - old);
  // A value with decimals needs at least a digit, the point and the decimals.
  int least = precision > 0 ? precision + 2 : 1;
  s.width = w < least ? least : w;
  s.precision = precision;
  return s;
}

}  // namespace custom_detail
