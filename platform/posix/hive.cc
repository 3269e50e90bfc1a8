/*
 * Loads a Wine registry file, answers look-ups and writes it back with the text of untouched keys
 * kept byte for byte. The constructor checks the whole text and cuts it into a preamble and one
 * Block per key section. A Block is a range of text_ until a change gives it text of its own.
 * Reads and edits parse just the block they concern, and Serialize joins the pieces in order.
 * index_ points into blocks_ by folded path, so a block must keep its address while others come
 * and go.
 */
#include "platform/posix/hive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/registry.h"

namespace platform {
namespace posix {

namespace {

const char kHeader[] = "WINE REGISTRY Version 2";
// Seconds from 1601-01-01 (FILETIME's epoch) to 1970-01-01.
const uint64_t kEpochDelta = 11644473600ull;
const uint64_t kTicksPerSecond = 10000000ull;

// Wine orders and compares names by their lower-case form.
char16_t Fold(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  // 0xD7, the multiplication sign, sits among the letters but has no lower case. 0xC4 becomes
  // 0xE4.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // Upper and lower case alternate here: 0x100 becomes 0x101 and 0x101 stays. The gaps between the
  // ranges, such as 0x130 and 0x131, do not follow that pattern.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c | 1;  // upper-case letters on even code points
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) ? c + 1 : c;  // upper-case letters on odd code points
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                 // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Latin
  return c;
}

std::u16string FoldName(const std::u16string& name) {
  std::u16string out(name);
  for (char16_t& c : out) c = Fold(c);
  return out;
}

// Joins the folded parts with single backslashes, the form index_ is keyed by. The empty path
// gives "", the key of a "[]" section.
std::u16string FoldPath(const KeyPath& path) {
  std::u16string out;
  for (const std::u16string& part : path) {
    if (!out.empty()) out += u'\\';
    out += FoldName(part);
  }
  return out;
}

// Wine's order of folded paths: component by component, a shorter name
// before a longer one it begins. A separator ends a component, so it sorts
// before every character.
bool PathLess(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // With plain character order "a b" would come before "a\c", as a space is less than a
    // backslash. Here "a\c" comes first, so the keys below "a" stay together right after it.
    if (a[i] == u'\\') return true;
    if (b[i] == u'\\') return false;
    return a[i] < b[i];
  }
  return a.size() < b.size();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 makes a letter lower case: 'F' becomes 'f' and gives 15. The caller must have
  // checked the character with IsHex, as others give a meaningless number.
  return (c | 0x20) - 'a' + 10;
}

void SkipBlanks(const char*& p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
}

// Reads an escaped string up to the unescaped `delim`, which it consumes.
// Returns false when the line ends first.
bool ParseString(const char*& p, const char* end, char delim, std::u16string* out) {
  out->clear();
  while (p < end) {
    char c = *p;
    // Tested before escapes are taken apart; an escaped delimiter is consumed together with its
    // backslash further down and so does not end the string.
    if (c == delim) {
      ++p;
      return true;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Works on the bytes as UTF-8 and takes p by reference, so one step may pass several bytes.
      TakeUtf8(p, end, out);
      continue;
    }
    ++p;
    // A backslash that is the last character of the line has nothing to escape and stands for
    // itself.
    if (c != '\\' || p == end) {
      out->push_back(static_cast<unsigned char>(c));
      continue;
    }
    c = *p++;
    switch (c) {
      case 'a': out->push_back(7); break;
      case 'b': out->push_back(8); break;
      case 'e': out->push_back(27); break;
      case 'f': out->push_back(12); break;
      case 'n': out->push_back(10); break;
      case 'r': out->push_back(13); break;
      case 't': out->push_back(9); break;
      case 'v': out->push_back(11); break;
      case 'x': {
        // Without a hex digit after it, \x is just the letter x.
        if (p == end || !IsHex(*p)) {
          out->push_back('x');
          break;
        }
        char16_t v = 0;
        // Stops after four digits, the most a UTF-16 unit can need: \x00e9b is the unit 0xE9
        // followed by the letter b.
        for (int i = 0; i < 4 && p < end && IsHex(*p); ++i) v = v * 16 + HexValue(*p++);
        out->push_back(v);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          char16_t v = c - '0';
          // Up to three octal digits, the first already in c: \101 gives 65, the letter A.
          for (int i = 1; i < 3 && p < end && *p >= '0' && *p <= '7'; ++i) v = v * 8 + (*p++ - '0');
          out->push_back(v);
        } else {
          out->push_back(static_cast<unsigned char>(c));  // \\ \" \[ \] and the rest
        }
    }
  }
  return false;
}

void AppendEscaped(const std::u16string& s, const char* delims, std::string* out) {
  // The letter that follows the backslash for each control character, by its code; 0 means there
  // is none and the octal form is used.
  static const char kEscapes[32] = {0,   0,   0, 0, 0, 0, 0, 'a', 'b', 't', 'n', 'v', 'f', 'r', 0, 0,
                                    0,   0,   0, 0, 0, 0, 0, 0,   0,   0,   0,   'e', 0,   0,   0, 0};
  char buf[16];
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    char16_t next = i + 1 < s.size() ? s[i + 1] : 0;
    if (c > 0x7F) {
      // Pad to four digits when a hex digit follows, or it would be read in.
      bool pad = next < 0x80 && IsHex(static_cast<char>(next));
      // The unit 0xE9 before the letter a is written \x00e9a, before z just \xe9z. Unpadded, \xe9a
      // would be read as the single unit 0xE9A.
      snprintf(buf, sizeof buf, pad ? "\\x%04x" : "\\x%x", static_cast<unsigned>(c));
      *out += buf;
    } else if (c < 0x20) {
      if (kEscapes[c]) {
        out->push_back('\\');
        out->push_back(kEscapes[c]);
      } else {
        // Padded to three digits when an octal digit follows: unit 1 before the character 7 is
        // written \0017, as \17 would be read back as 15.
        snprintf(buf, sizeof buf, next >= '0' && next <= '7' ? "\\%03o" : "\\%o",
                 static_cast<unsigned>(c));
        *out += buf;
      }
    } else {
      // c is at least 0x20 here. A zero would match the terminator of delims in strchr and get a
      // backslash.
      if (c == '\\' || strchr(delims, static_cast<char>(c))) out->push_back('\\');
      out->push_back(static_cast<char>(c));
    }
  }
}

std::string KeyLine(const KeyPath& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) {
    // Two backslashes in the file are one after unescaping, and that one is where the constructor
    // splits the path.
    if (i) out += "\\\\";
    AppendEscaped(path[i], "[]", &out);
  }
  return out + "]";
}

std::string Seconds(uint64_t ticks) {
  // 116444736000000000 ticks give 0, the start of 1970. Earlier times must not be passed, as the
  // unsigned subtraction would wrap.
  return std::to_string(ticks / kTicksPerSecond - kEpochDelta);
}

std::string TimeOption(uint64_t ticks) {
  char buf[32];
  // The low half needs its leading zeros: 0x100000002 is written 100000002, where an unpadded low
  // half would give 12.
  snprintf(buf, sizeof buf, "#time=%x%08x", static_cast<unsigned>(ticks >> 32),
           static_cast<unsigned>(ticks & 0xFFFFFFFFu));
  return buf;
}

// The lines of a text, each without its LF and a CR before it.
class Lines {
 public:
  // Keeps a reference to the text, and Next hands out pointers into it, so the text must outlive
  // this object and stay unchanged meanwhile.
  Lines(const std::string& text, size_t begin, size_t end) : text_(text), pos_(begin), end_(end) {}
  bool Next(const char** b, const char** e) {
    if (pos_ >= end_) return false;
    line_start_ = pos_;
    size_t nl = text_.find('\n', pos_);
    // A last line without LF ends where the range ends. A final LF does not add an empty line
    // after it.
    if (nl == std::string::npos || nl >= end_) nl = end_;
    *b = text_.data() + pos_;
    *e = text_.data() + nl;
    if (*e > *b && (*e)[-1] == '\r') --*e;
    pos_ = nl < end_ ? nl + 1 : end_;
    ++number_;
    return true;
  }
  size_t line_start() const { return line_start_; }
  // Where the next line starts. Read after ParseValue, it is the end of the value with its
  // continuation lines.
  size_t pos() const { return pos_; }
  size_t number() const { return number_; }
  void set_number(size_t n) { number_ = n; }

 private:
  const std::string& text_;
  size_t pos_, end_, line_start_ = 0, number_ = 0;
};

// One value as found in a key's text; offsets are relative to that text.
struct ParsedValue {
  std::u16string name;
  size_t begin = 0, data = 0, end = 0;  // line start, just after '=', after the last line
  Hive::Value value;
};

// Parses the value starting on line [b, e) and any continuation lines.
// Returns an error text, or "" when it is well-formed.
std::string ParseValue(Lines& lines, const char* b, const char* e, std::u16string* name,
                       const char** data_at, Hive::Value* value) {
  const char* p = b;
  SkipBlanks(p, e);
  // The line must hold '"' or '@' as its first character that is not blank; both callers check
  // this before the call, so reading *p stays within the line.
  if (*p == '@') {
    name->clear();
    ++p;
  } else {
    ++p;  // the opening quote
    if (!ParseString(p, e, '"', name)) return "unterminated value name";
  }
  SkipBlanks(p, e);
  if (p == e || *p != '=') return "missing '=' after the value name";
  ++p;
  SkipBlanks(p, e);
  *data_at = p;
  std::string_view rest(p, e - p);
  auto starts = [&](const char* s) { return rest.compare(0, strlen(s), s) == 0; };
  std::u16string text;
  size_t skip = 0;
  if (starts("\"")) {
    // skip counts the prefix up to and including the opening quote: 1 here, 5 for str:" and 8 for
    // the two forms with a type number.
    value->type = kRegSz, skip = 1;
  } else if (starts("str:\"")) {
    value->type = kRegSz, skip = 5;
  } else if (starts("str(2):\"")) {
    value->type = kRegExpandSz, skip = 8;
  } else if (starts("str(7):\"")) {
    value->type = kRegMultiSz, skip = 8;
  }
  if (skip) {
    p += skip;
    if (!ParseString(p, e, '"', &text)) return "unterminated string";
    SkipBlanks(p, e);
    if (p != e) return "text after the closing quote";
    // The file leaves out the closing zero unit, and the data of a string value includes it. The
    // text "ab" becomes the bytes 61 00 62 00 00 00, low byte first.
    text.push_back(0);
    value->data.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
      value->data[2 * i] = static_cast<char>(text[i] & 0xFF);
      value->data[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return "";
  }
  if (starts("dword:")) {
    p += 6;
    uint32_t v = 0;
    int digits = 0;
    // Takes at most eight digits; a ninth is left standing and fails the test for the end of the
    // line below.
    for (; p < e && IsHex(*p) && digits < 8; ++digits) v = v * 16 + HexValue(*p++);
    SkipBlanks(p, e);
    if (digits == 0 || p != e) return "bad dword";
    value->type = kRegDword;
    // Low byte first: dword:00000102 becomes 02 01 00 00.
    value->data.assign({static_cast<char>(v), static_cast<char>(v >> 8),
                        static_cast<char>(v >> 16), static_cast<char>(v >> 24)});
    return "";
  }
  if (starts("hex:")) {
    value->type = kRegBinary;
    p += 4;
  } else if (starts("hex(")) {
    p += 4;
    uint32_t type = 0;
    int digits = 0;
    for (; p < e && IsHex(*p) && digits < 8; ++digits) type = type * 16 + HexValue(*p++);
    // The length is tested before p[0] and p[1] are read, so a line cut short after the digits is
    // refused.
    if (digits == 0 || e - p < 2 || p[0] != ')' || p[1] != ':') return "bad hex type";
    value->type = type;
    p += 2;
  } else {
    return "unknown value type";
  }
  // The constructor passes the same Value for one line after another, so bytes of an earlier value
  // must go before new ones are appended.
  value->data.clear();
  for (;;) {
    SkipBlanks(p, e);
    while (p < e && IsHex(*p)) {
      int v = HexValue(*p++);
      // One digit is enough for a byte, so a,b gives 0A 0B; a third digit in a row is an error.
      if (p < e && IsHex(*p)) v = v * 16 + HexValue(*p++);
      if (p < e && IsHex(*p)) return "hex byte out of range";
      value->data.push_back(static_cast<char>(v));
      SkipBlanks(p, e);
      if (p < e && *p == ',') ++p;
      SkipBlanks(p, e);
    }
    if (p == e) return "";
    // A backslash continues the data only as the very last character of the line; anything else
    // here is refused.
    if (*p != '\\' || p + 1 != e) return "bad hex data";
    // Moves p and e on to the next line. The caller's Lines advances too, so its line number and
    // pos() cover the continuation.
    if (!lines.Next(&p, &e)) return "hex data continued past the end of the file";
  }
}

}  // namespace

// One key's section of the file: the key line and everything up to the next key line, with its
// options, comments and blank lines. Text gives a view that ends with the next change to the
// block, so the editing methods copy it first.
struct Hive::Block {
  std::u16string folded;
  size_t begin = 0, size = 0;  // range in text_ while unchanged
  std::string owned;           // the block's text once changed
  bool changed = false;

  std::string_view Text(const std::string& file) const {
    return changed ? std::string_view(owned) : std::string_view(file).substr(begin, size);
  }
};

namespace {

// Every value of a key's text, in order; the text was checked when loaded.
std::vector<ParsedValue> ParseValues(std::string_view block) {
  // Lines needs a std::string. The copy has the same bytes, so offsets measured in it hold for the
  // caller's text as well.
  std::string text(block);
  std::vector<ParsedValue> out;
  Lines lines(text, 0, text.size());
  const char *b, *e;
  lines.Next(&b, &e);  // the key line
  while (lines.Next(&b, &e)) {
    const char* p = b;
    SkipBlanks(p, e);
    // Passes over blank lines, comments and option lines, which no value covers and edits
    // therefore leave in place.
    if (p == e || (*p != '"' && *p != '@')) continue;
    ParsedValue v;
    v.begin = lines.line_start();
    const char* data_at;
    // The result is not looked at: the constructor accepted this text, or SetData built it in the
    // form ParseValue reads.
    ParseValue(lines, b, e, &v.name, &data_at, &v.value);
    v.data = data_at - text.data();
    // Read after ParseValue, so continuation lines are inside the value's range.
    v.end = lines.pos();
    out.push_back(std::move(v));
  }
  return out;
}

// Stamps a key's text with its last-write time where the file keeps it: on
// the key line and in its "#time=" option line.
void StampKey(std::string& body, uint64_t now) {
  size_t line_end = body.find('\n');
  // The last ']' of the key line closes the name. An escaped ']' within the name comes before it,
  // and just blanks and digits may follow it.
  size_t close = body.rfind(']', line_end);
  std::string key_line = body.substr(0, close + 1) + " " + Seconds(now);
  if (line_end != std::string::npos && body[line_end - 1] == '\r') key_line += "\r";
  body.replace(0, line_end, key_line);
  // The key line ends in LF at this point: SetData has put a value line after it and DeleteValue
  // has removed one.
  size_t time_at = body.find('\n') + 1;
  if (body.compare(time_at, 6, "#time=") == 0) {
    size_t time_end = body.find_first_of("\r\n", time_at);
    body.replace(time_at, time_end - time_at, TimeOption(now));
  } else {
    body.insert(time_at, TimeOption(now) + "\n");
  }
}

}  // namespace

// Offsets into text_ are kept, not pointers, so text_ must not change after this. The first error
// raises, with the number of the line reached, counted from 1.
Hive::Hive(std::string text, const std::string& origin) : text_(std::move(text)) {
  Lines lines(text_, 0, text_.size());
  const char *b, *e;
  auto fail = [&](const std::string& what) {
    // An empty file is reported at its first line, as an editor shows it.
    const size_t line = lines.number() > 0 ? lines.number() : 1;
    throw Exception(origin + ": line " + std::to_string(line) + ": " + what);
  };
  if (!lines.Next(&b, &e) || std::string_view(b, e - b) != kHeader) fail("not a Wine registry file");
  Block* block = nullptr;
  std::u16string name;
  Value value;
  KeyPath path;
  while (lines.Next(&b, &e)) {
    const char* p = b;
    SkipBlanks(p, e);
    if (p == e || *p == ';') continue;
    if (*p == '[') {
      size_t start = lines.line_start();
      // A section reaches to the start of the next key line, so the blank lines and comments
      // between two keys belong to the earlier one.
      if (block) block->size = start - block->begin;
      else preamble_ = text_.substr(0, start);
      ++p;
      if (!ParseString(p, e, ']', &name)) fail("unterminated key name");
      SkipBlanks(p, e);
      while (p < e && *p >= '0' && *p <= '9') ++p;
      SkipBlanks(p, e);
      if (p != e) fail("text after the key's time");
      path.clear();
      size_t from = 0;
      while (!name.empty()) {  // "[]" holds the root's own values
        size_t sep = name.find(u'\\', from);
        // With no further separator the length is npos, which takes the rest: "Software\Wine"
        // gives "Software", then "Wine". An empty part, as from a doubled or trailing separator,
        // is refused.
        path.push_back(name.substr(from, sep == std::u16string::npos ? sep : sep - from));
        if (path.back().empty()) fail("empty key name");
        if (sep == std::u16string::npos) break;
        from = sep + 1;
      }
      blocks_.emplace_back();
      block = &blocks_.back();
      block->begin = start;
      block->folded = FoldPath(path);
      index_[block->folded] = block;  // a repeated key: its last block counts
    } else if (*p == '"' || *p == '@') {
      if (!block) fail("value before the first key");
      const char* data_at;
      std::string error = ParseValue(lines, b, e, &name, &data_at, &value);
      // Parsed here for the check alone; the value is parsed again when it is asked for.
      if (!error.empty()) fail(error);
    } else if (*p == '#') {
      std::string_view option(p, e - p);
      // The architecture counts only before the first key; other options, and those inside a key,
      // are kept as text without a check.
      if (!block && option.compare(0, 6, "#arch=") == 0) {
        arch_ = std::string(option.substr(6));
        if (arch_ != "win32" && arch_ != "win64") fail("unknown architecture " + arch_);
      }
    } else {
      fail("unrecognised line");
    }
  }
  if (block) block->size = text_.size() - block->begin;
  else preamble_ = text_;
}

// The moves and the destructor are defined here because they need the complete Block, which this
// file defines.
Hive::Hive(Hive&&) noexcept = default;
Hive& Hive::operator=(Hive&&) noexcept = default;
Hive::~Hive() = default;

std::string Hive::EmptyText(const std::string& relative_to, const std::string& arch) {
  std::string text = std::string(kHeader) + "\n;; All keys relative to " + relative_to + "\n";
  if (!arch.empty()) text += "\n#arch=" + arch + "\n";
  return text;
}

Hive::Block* Hive::FindBlock(const std::u16string& folded) const {
  auto it = index_.find(folded);
  return it == index_.end() ? nullptr : it->second;
}

// A key exists if it has a section or if some key lies below it. With [Software\\Wine] alone,
// "Software" exists too.
bool Hive::HasKey(const KeyPath& path) const {
  if (path.empty()) return true;
  std::u16string folded = FoldPath(path);
  if (index_.count(folded)) return true;
  folded += u'\\';
  // Paths that begin with the prefix sort together, so if there are some, the first entry not less
  // than the prefix is one of them. The separator at its end keeps "software2" from counting as
  // below "software".
  auto it = index_.lower_bound(folded);
  return it != index_.end() && it->first.compare(0, folded.size(), folded) == 0;
}

bool Hive::GetValue(const KeyPath& path, const std::u16string& name, Value* out) const {
  Block* block = FindBlock(FoldPath(path));
  if (!block) return false;
  std::u16string folded = FoldName(name);
  std::vector<ParsedValue> values = ParseValues(block->Text(text_));
  // Wine keeps the last of two equal names.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (FoldName(it->name) == folded) {
      *out = std::move(it->value);
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> Hive::ValueNames(const KeyPath& path) const {
  std::vector<std::u16string> names;
  Block* block = FindBlock(FoldPath(path));
  if (!block) return names;
  std::set<std::u16string> seen;
  for (ParsedValue& value : ParseValues(block->Text(text_))) {
    // Of names that differ in letter case alone, the first spelling is listed, once.
    if (seen.insert(FoldName(value.name)).second) names.push_back(std::move(value.name));
  }
  return names;
}

// Gives writable text for the end of the file: the last block's own text, or the preamble when
// there are no keys. It lets MakeBlock and RemoveEmptyKey adjust the blank line there.
std::string* Hive::LastText() {
  if (blocks_.empty()) return &preamble_;
  Block& last = blocks_.back();
  // The copy must be made before changed is set, as Text goes by that flag and would return the
  // still empty owned.
  if (!last.changed) last.owned = std::string(last.Text(text_));
  last.changed = true;
  return &last.owned;
}

Hive::Block& Hive::MakeBlock(const KeyPath& path, uint64_t now) {
  std::u16string folded = FoldPath(path);
  if (Block* found = FindBlock(folded)) return *found;
  // Relies on the blocks standing in Wine's order: the new key goes before the first one that
  // sorts after it, or at the end if there is none.
  auto next = std::find_if(blocks_.begin(), blocks_.end(),
                           [&](const Block& b) { return PathLess(folded, b.folded); });
  Block block;
  block.folded = folded;
  block.changed = true;
  block.owned = KeyLine(path) + " " + Seconds(now) + "\n" + TimeOption(now) + "\n";
  if (next != blocks_.end()) {
    block.owned += "\n";  // the blank line that parts it from the key after it
  } else {
    // The text before it ends with its line and a blank line, as Wine's does.
    std::string* last = LastText();
    if (!last->empty() && last->back() != '\n') *last += "\n";
    *last += "\n";
  }
  // Comes after the use of LastText above, since from here on the new block may itself be the
  // last.
  Block& added = *blocks_.insert(next, std::move(block));
  index_[folded] = &added;
  return added;
}

bool Hive::AddKey(const KeyPath& path, uint64_t now) {
  // A key that exists merely because others lie below it counts as present, so no section is
  // written for it.
  if (HasKey(path)) return false;
  MakeBlock(path, now);
  return true;
}

void Hive::SetString(const KeyPath& path, const std::u16string& name, uint32_t type,
                     const std::u16string& text, uint64_t now) {
  Value value{type, std::string()};
  value.data.reserve(text.size() * 2 + 2);
  for (char16_t c : text) value.data += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  // Adds the closing zero unit, so the text must come without it. SetValue needs that unit to
  // write the value as text.
  value.data.append(2, '\0');
  SetValue(path, name, value, now);
}

void Hive::SetValue(const KeyPath& path, const std::u16string& name, const Value& value,
                    uint64_t now) {
  const std::string& bytes = value.data;
  const bool string_type =
      value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegMultiSz;
  // Wine writes string types as text only when they hold whole UTF-16 units
  // and end in a zero one; anything else keeps its bytes as hex.
  if (string_type && bytes.size() >= 2 && bytes.size() % 2 == 0 &&
      bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0) {
    std::u16string text;
    // Stops before the closing zero unit, which ParseString's caller puts back on reading. Zero
    // units inside, as in a multi-string, are kept and escaped.
    for (size_t i = 0; i + 2 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    char prefix[16] = "\"";
    if (value.type != kRegSz) snprintf(prefix, sizeof prefix, "str(%x):\"", value.type);
    std::string data = prefix;
    AppendEscaped(text, "\"", &data);
    SetData(path, name, data + "\"\n", now);
    return;
  }
  char buf[32];
  // A dword of another length cannot take this form and is written as hex with its type number.
  if (value.type == kRegDword && bytes.size() == 4) {
    snprintf(buf, sizeof buf, "dword:%08x\n", static_cast<unsigned>(DwordData(bytes)));
    SetData(path, name, buf, now);
    return;
  }
  std::string data = "hex:";
  if (value.type != kRegBinary) {
    snprintf(buf, sizeof buf, "hex(%x):", value.type);
    data = buf;
  }
  // Wine breaks the line after a comma once it has passed 76 characters,
  // counted from the value's name, and goes on indented by two.
  std::string name_part = "@=";
  if (!name.empty()) {
    name_part = "\"";
    AppendEscaped(name, "\"", &name_part);
    name_part += "\"=";
  }
  size_t column = name_part.size() + data.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    data += buf;
    column += 2;
    if (i + 1 == bytes.size()) break;
    data += ',';
    // A value named A starts with "A"=hex: in 8 columns, and each byte with its comma adds 3.
    // After 23 bytes the column is 77, so the line breaks; later lines start at 2 and break after
    // 25 bytes.
    if (++column > 76) {
      data += "\\\n  ";
      column = 2;
    }
  }
  SetData(path, name, data + "\n", now);
}

void Hive::SetData(const KeyPath& path, const std::u16string& name, const std::string& data,
                   uint64_t now) {
  // Makes the key when it is missing. The edits below are done on a copy of its text, which
  // replaces the block's text at the end.
  Block& block = MakeBlock(path, now);
  std::string body(block.Text(text_));
  std::vector<ParsedValue> values = ParseValues(body);

  std::u16string folded = FoldName(name);
  // Searched from the back to find the last of equal names, the one GetValue reads.
  auto same = std::find_if(values.rbegin(), values.rend(),
                           [&](const ParsedValue& v) { return FoldName(v.name) == folded; });
  if (same != values.rend()) {
    // Keep the name as the file spells it; replace only the data.
    body.replace(same->data, same->end - same->data, data);
  } else {
    std::string line = "@=";
    if (!name.empty()) {
      line = "\"";
      AppendEscaped(name, "\"", &line);
      line += "\"=";
    }
    line += data;
    // New values go in order of their folded names. The default value has an empty name, so it
    // comes before the others.
    auto after = std::find_if(values.begin(), values.end(), [&](const ParsedValue& v) {
      return folded < FoldName(v.name);
    });
    size_t at;
    if (after != values.end()) {
      at = after->begin;
    } else if (!values.empty()) {
      at = values.back().end;
    } else {
      // After the key line and the option lines that follow it.
      at = body.find('\n');
      at = at == std::string::npos ? body.size() : at + 1;
      while (at < body.size() && body[at] == '#') {
        size_t nl = body.find('\n', at);
        at = nl == std::string::npos ? body.size() : nl + 1;
      }
    }
    // The text may end without LF when the file's last line does; the new value must still begin a
    // line of its own.
    if (at > 0 && body[at - 1] != '\n') line = "\n" + line;
    body.insert(at, line);
  }

  // Stamped after the edit, as it can change the length of the lines above the values and so shift
  // the offsets measured before.
  StampKey(body, now);
  block.owned = std::move(body);
  block.changed = true;
}

bool Hive::DeleteValue(const KeyPath& path, const std::u16string& name, uint64_t now) {
  Block* block = FindBlock(FoldPath(path));
  if (!block) return false;
  std::string body(block->Text(text_));
  std::vector<ParsedValue> values = ParseValues(body);
  const std::u16string folded = FoldName(name);
  auto same = std::find_if(values.rbegin(), values.rend(),
                           [&](const ParsedValue& v) { return FoldName(v.name) == folded; });
  if (same == values.rend()) return false;
  // The range runs from the start of the value's line to the end of its last continuation line, so
  // no part of it stays behind.
  body.erase(same->begin, same->end - same->begin);
  StampKey(body, now);
  block->owned = std::move(body);
  block->changed = true;
  return true;
}

// Returns false and changes nothing if the key has no section, still has values or has keys below
// it. The path must have at least one part, since the parent is formed by dropping the last.
bool Hive::RemoveEmptyKey(const KeyPath& path, uint64_t now) {
  const std::u16string folded = FoldPath(path);
  Block* block = FindBlock(folded);
  if (!block || !ParseValues(block->Text(text_)).empty()) return false;
  auto below = index_.lower_bound(folded + u'\\');
  if (below != index_.end() && below->first.compare(0, folded.size() + 1, folded + u'\\') == 0) {
    return false;
  }
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [&](const Block& b) { return &b == block; });
  // Found out before the erase, after which the iterator is no longer valid.
  const bool last = std::next(it) == blocks_.end();
  index_.erase(folded);
  blocks_.erase(it);
  if (last) {
    // The blank line that MakeBlock put after the key before it goes too.
    std::string* before = LastText();
    if (before->size() >= 2 && before->compare(before->size() - 2, 2, "\n\n") == 0) {
      before->pop_back();
    }
  }
  const KeyPath parent(path.begin(), path.end() - 1);
  // A parent that existed just because of this key would vanish with it. Removing A\B when A has
  // no section and nothing else below it therefore writes a section for A.
  if (!HasKey(parent)) MakeBlock(parent, now);
  return true;
}

std::string Hive::Serialize() const {
  std::string out;
  out.reserve(text_.size() + 4096);
  out += preamble_;
  // The blocks of a hive just loaded follow each other without gaps, so with no change made the
  // result equals the loaded text.
  for (const Block& block : blocks_) out += block.Text(text_);
  return out;
}

}  // namespace posix
}  // namespace platform
