/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, and folds case in Windows-1252. The
 * conversions go through code points: one table serves both directions between bytes and code
 * points, and one strict decoder serves everything that reads UTF-8. Characters that Windows-1252
 * lacks become '?', and the optional `lossless` flag reports that. Malformed UTF-8 never stops a
 * conversion: the decoder returns 0 and each caller decides what the single bad byte becomes. The
 * functions keep no state between calls.
 */
#include "platform/codepage.h"

#include <cstdint>

namespace platform {
namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F; 0 marks the five
// bytes the code page leaves undefined (they map to the C1 control of the
// same number, as Windows' MultiByteToWideChar does).
const uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte 0x80 gives U+20AC, while 0x81 has a 0 in the table and falls through to U+0081.
uint32_t AnsiToCodePoint(unsigned char c) {
  if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) return kHigh[c - 0x80];
  return c;
}

// Three bytes are enough, because the code points passed in come from AnsiToCodePoint and stay
// below 0x10000. U+20AC becomes E2 82 AC.
void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The inverse of AnsiToCodePoint, or -1 when no byte fits. U+0081 maps back to 0x81, but U+0080
// has no byte, since 0x80 stands for U+20AC.
int CodePointToAnsi(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    uint32_t mapped = kHigh[i] != 0 ? kHigh[i] : 0x80u + i;
    if (mapped == cp) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at `p` (before `end`); returns its length, 0
// when the bytes there start no valid sequence (a stray continuation byte, a
// lead byte C0, C1 or F5 to FF, an overlong form, a surrogate, a code point
// above U+10FFFF, or a sequence cut short).
size_t DecodeUtf8(const char* p, const char* end, uint32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(*p);
  size_t len;
  uint32_t v;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, v = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, v = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, v = c & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop so that it never reads past `end`.
  if (static_cast<size_t>(end - p) < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(p[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    v = (v << 6) | (cc & 0x3F);
  }
  // Smallest code point that needs each length, indexed by the length. C0 80 decodes to 0, which
  // is below 0x80, and is refused as overlong.
  static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  out.reserve(ansi.size());
  // The loop variable must be unsigned, or bytes from 0x80 up could turn negative and miss the
  // table.
  for (unsigned char c : ansi) AppendUtf8(AnsiToCodePoint(c), &out);
  return out;
}

bool IsUtf8(const std::string& text) {
  uint32_t cp;
  const char* end = text.data() + text.size();
  size_t len;
  for (const char* p = text.data(); p < end; p += len) {
    // Stopping at 0 also guarantees that `p` moves on. Empty text counts as valid.
    if ((len = DecodeUtf8(p, end, &cp)) == 0) return false;
  }
  return true;
}

std::u16string AnsiToUtf16(const std::string& ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  // Each byte gives exactly one unit, as no mapped code point needs a surrogate pair.
  for (unsigned char c : ansi) out.push_back(static_cast<char16_t>(AnsiToCodePoint(c)));
  return out;
}

std::string Utf16ToAnsi(const std::u16string& utf16, bool* lossless) {
  if (lossless) *lossless = true;
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    // A surrogate, paired or not, lies outside Windows-1252: one '?' for
    // the pair, as for any other such character.
    if (utf16[i] >= 0xD800 && utf16[i] < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000)
      ++i;
    // After a pair has been skipped this is its second half, which has no byte either, so the pair
    // yields one '?'.
    int b = CodePointToAnsi(utf16[i]);
    if (b < 0) {
      out.push_back('?');
      if (lossless) *lossless = false;
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

char AnsiUpperChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  // 0xF7 is the division sign, not a letter, though it lies among the lower-case ones. The letters
  // from 0x80 to 0x9F and 0xFF have other distances to their capitals and follow below.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char>(c - 0x20);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 0x10);
  if (c == 0xFF) return static_cast<char>(0x9F);
  return ch;
}

std::string AnsiUpper(const std::string& ansi) {
  std::string out(ansi);
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

bool AnsiEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i]))
      return false;
  }
  return true;
}

std::string Utf8ToAnsi(const std::string& utf8, bool* lossless) {
  if (lossless) *lossless = true;
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    const size_t len = DecodeUtf8(utf8.data() + i, utf8.data() + utf8.size(), &cp);
    // A byte kept this way does not clear `lossless`.
    if (len == 0) {  // not UTF-8: keep the byte as it is
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    int b = CodePointToAnsi(cp);
    if (b < 0) {
      out.push_back('?');
      if (lossless) *lossless = false;
    } else {
      out.push_back(static_cast<char>(b));
    }
    i += len;
  }
  return out;
}

// Needs `p` before `end` and moves it on by at least one byte, so a caller's loop always ends. A
// bad byte becomes U+FFFD.
void TakeUtf8(const char*& p, const char* end, std::u16string* out) {
  uint32_t cp;
  const size_t len = DecodeUtf8(p, end, &cp);
  if (len == 0) {
    out->push_back(0xFFFD);
    ++p;
    return;
  }
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600, whose upper bits give D83D and whose lower ten bits give DE00.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<char16_t>(cp));
  }
  p += len;
}

std::u16string Utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    // A shortcut for ASCII that gives the same result as TakeUtf8.
    if (static_cast<unsigned char>(*p) < 0x80) {
      out.push_back(static_cast<unsigned char>(*p++));
    } else {
      TakeUtf8(p, end, &out);
    }
  }
  return out;
}

std::u16string Utf16Units(const std::string& bytes, bool big_endian) {
  std::u16string units;
  // An odd last byte is dropped. Writing i + 1 on the left avoids subtracting from a size of 0.
  // The bytes 20 AC give 0x20AC when big-endian and 0xAC20 otherwise.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a)));
  }
  return units;
}

}  // namespace platform
