#include "setup/install_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "archive/crc32.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "setup/path_routines.h"
#include "setup/text_file.h"

namespace setup {

namespace {

const char kHeader[] = "Setup installation record 1";
const char kJournalName[] = "record.txt";
const char kMachine[] = "HKEY_LOCAL_MACHINE\\";
const char kUser[] = "HKEY_CURRENT_USER\\";

// Tab, CR and LF separate fields and lines, so they must not appear inside a field; '%' is escaped
// too, or Unescape could not tell a literal one from a code.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '%' || c == 0x7F; }

std::string Escape(const std::string& field) {
  // Most fields (paths, sizes) need nothing.
  if (std::none_of(field.begin(), field.end(), [](unsigned char c) { return NeedsEscape(c); })) {
    return field;
  }
  std::string out;
  for (unsigned char c : field) {
    if (NeedsEscape(c)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '%' && i + 2 < field.size() && HexDigit(field[i + 1]) >= 0 &&
        HexDigit(field[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string Line(const RecordEntry& entry) {
  std::string line = entry.kind;
  for (const std::string& field : entry.fields) {
    line += '\t';
    line += Escape(field);
  }
  return line + "\r\n";
}

RecordEntry ParseLine(std::string_view line) {
  RecordEntry entry;
  size_t start = 0;
  size_t tab = line.find('\t');
  entry.kind = std::string(line.substr(0, tab));
  while (tab != std::string::npos) {
    start = tab + 1;
    tab = line.find('\t', start);
    entry.fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? tab : tab - start)));
  }
  return entry;
}

// "-" marks an absent value, which the data field alone could not tell from a value with empty
// data.
std::string TypeField(const platform::RegValue* value) {
  return value ? std::to_string(value->type) : "-";
}

std::string Hex(uint32_t value) {
  std::string text(8, '0');
  for (size_t i = text.size(); i-- > 0; value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  return text;
}

// Reads the journal `path` in pieces and calls `take` with each entry's
// line, without its line end: a record over many installations is
// megabytes, and is never held whole. A last line without its end is no
// entry. False when the journal is only the start of its first line (it was
// stopped there). Raises platform::Exception when it cannot be read, holds
// more than kRecordReadLimit bytes, or its first line is not the header or
// has no line end while it is not the header's start.
template <typename Take>
bool ReadJournal(platform::FileSystem& files, const std::string& path, Take take) {
  const std::unique_ptr<platform::File> journal =
      files.OpenFile(path, platform::ShareMode::kDenyWrite);
  constexpr size_t kPiece = 1 << 20;
  bool header = false;
  std::string piece;  // read and not handed out: the start of a line
  uint64_t total = 0;
  for (;;) {
    const size_t kept = piece.size();
    piece.resize(kept + kPiece);
    const size_t got = journal->Read(&piece[kept], kPiece);
    piece.resize(kept + got);
    if (got == 0) break;
    total += got;
    if (total > kRecordReadLimit) throw FileTooLarge(path, kRecordReadLimit);
    // From the kept start again: a line end may be split between pieces.
    size_t start = 0;
    for (size_t cr; (cr = piece.find("\r\n", start)) != std::string::npos; start = cr + 2) {
      const std::string_view line(piece.data() + start, cr - start);
      if (header) {
        take(line);
      } else if (line == kHeader) {
        header = true;
      } else {
        throw platform::Exception("\"" + path + "\" is not an installation record");
      }
    }
    piece.erase(0, start);
  }
  if (header) return true;
  const std::string whole = std::string(kHeader) + "\r\n";
  if (piece.size() < whole.size() && whole.compare(0, piece.size(), piece) == 0) return false;
  // No whole first line, and not its start: line ends changed, say.
  throw platform::Exception("\"" + path + "\" is not an installation record");
}

}  // namespace

// Leading backslashes are dropped, so "\Software\X" and "Software\X" give the same name. A root
// other than the local machine is written as the current user.
std::string RecordKeyName(platform::RootKey root, const std::string& path) {
  std::string name = root == platform::RootKey::kLocalMachine ? kMachine : kUser;
  size_t start = 0;
  while (start < path.size() && path[start] == '\\') ++start;
  return name + path.substr(start);
}

// The prefix must match in letter case; without a match both outputs stay untouched.
bool ParseRecordKeyName(const std::string& name, platform::RootKey* root, std::string* path) {
  for (const auto& [prefix, which] : {std::make_pair(kMachine, platform::RootKey::kLocalMachine),
                                      std::make_pair(kUser, platform::RootKey::kCurrentUser)}) {
    if (name.compare(0, std::strlen(prefix), prefix) == 0) {
      *root = which;
      *path = name.substr(std::strlen(prefix));
      return true;
    }
  }
  return false;
}

std::string InstallationDataFolder(platform::FileSystem& files, const std::string& title) {
  std::string name;
  for (unsigned char c : title) {
    // What a folder name cannot hold.
    name += (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) ? '_' : static_cast<char>(c);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  if (name.find_first_not_of('_') == std::string::npos) name = "Setup";
  return GetWindowsFolder(files) + "Installer\\" + name + "\\";
}

std::string RecordFile(const std::string& folder) { return AddBackslash(folder) + kJournalName; }

bool ReadRecord(platform::FileSystem& files, const std::string& folder,
                std::vector<RecordEntry>* entries) {
  const std::string path = RecordFile(folder);
  if (!files.FileExists(path)) return false;
  entries->clear();
  // A journal stopped in its first line names no step, but nor can it tell
  // that nothing was done: it is no record to undo.
  if (!ReadJournal(files, path,
                   [&](std::string_view line) { entries->push_back(ParseLine(line)); })) {
    throw platform::Exception("\"" + path + "\" is not an installation record");
  }
  return true;
}

uint32_t FileCrc(platform::FileSystem& files, const std::string& path, int64_t* size) {
  return ContentCrc(*files.OpenFile(path, platform::ShareMode::kDenyNone), size);
}

// Reads from the current position to the end in blocks of up to 64 KB, feeding each block's result
// into the next. Empty content gives size 0 and a CRC of 0.
uint32_t ContentCrc(platform::File& in, int64_t* size) {
  std::vector<unsigned char> buffer(64 * 1024);
  uint32_t crc = 0;
  int64_t total = 0;
  for (size_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) {
    crc = archive::Crc32(crc, buffer.data(), n);
    total += static_cast<int64_t>(n);
  }
  *size = total;
  return crc;
}

// An exception leaving a destructor would end the process, so a failed flush is swallowed here.
InstallRecord::~InstallRecord() {
  try {
    Sync();
  } catch (const std::exception&) {
    // What reached the journal without its last flush still names the steps.
  }
}

void InstallRecord::Open(const std::string& folder) {
  folder_ = AddBackslash(folder);
  // The folders made for the record itself, outermost first, so that the
  // uninstall takes them away last.
  std::vector<std::string> missing;
  std::string above = folder_.substr(0, folder_.size() - 1);
  while (above.size() > 3 && !files_.FolderExists(above)) {
    missing.insert(missing.begin(), above);
    const std::string parent = platform::ExtractFilePath(above);
    above = parent.empty() ? parent : parent.substr(0, parent.size() - 1);
  }
  if (!platform::ForceDirectories(files_, folder_)) {
    throw platform::Exception("Cannot create the folder \"" + folder_ + "\".");
  }
  const std::string path = RecordFile(folder_);
  if (files_.FileExists(path)) {
    // A journal stopped before its first line was whole holds no entry yet.
    if (!NoteEarlierFiles(path)) {
      files_.DeleteFile(path);
    } else {
      journal_ = files_.OpenFileReadWrite(path, platform::ShareMode::kDenyWrite);
      // A line cut short by a stop is ended, so that it stays one bad line.
      const int64_t size = journal_->Size();
      journal_->Seek(size);
      if (size >= 2) {
        char tail[2];
        journal_->Seek(size - 2);
        journal_->Read(tail, 2);
        journal_->Seek(size);
        if (std::memcmp(tail, "\r\n", 2) != 0) journal_->Write("\r\n", 2);
      }
    }
  }
  if (!journal_) {
    const std::string header = std::string(kHeader) + "\r\n";
    journal_ = files_.CreateFile(path);
    journal_->Write(header.data(), header.size());
  }
  for (const std::string& made : missing) Add({"folder", {made}}, false);
  Sync();
}

bool InstallRecord::NoteEarlierFiles(const std::string& path) {
  // A record continued over many installations holds the same "file" lines
  // again and again: each path is looked at once.
  std::unordered_set<std::string> seen;
  std::string name;
  return ReadJournal(files_, path, [&](std::string_view line) {
    // "file", its path and its copy: two fields.
    if (line.compare(0, 5, "file\t") != 0) return;
    const size_t tab = line.find('\t', 5);
    if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos) {
      return;
    }
    const std::string copy = Unescape(line.substr(tab + 1));
    if (!copy.empty() && copy != "=") ++copies_;
    name.assign(line.substr(5, tab - 5));
    if (seen.insert(name).second) files_known_.insert(platform::AnsiUpper(Unescape(name)));
  });
}

void InstallRecord::Add(const RecordEntry& entry, bool durable) {
  if (!journal_) return;
  // What was held back goes first, in the same write. Taken out before it:
  // a write that fails may have left part of it.
  std::string lines = std::move(held_);
  held_.clear();
  lines += Line(entry);
  journal_->Write(lines.data(), lines.size());
  if (durable) journal_->Sync();
}

void InstallRecord::Sync() {
  if (!journal_) return;
  if (!held_.empty()) {
    const std::string lines = std::move(held_);
    held_.clear();
    journal_->Write(lines.data(), lines.size());
  }
  journal_->Sync();
}

void InstallRecord::FolderToMake(const std::string& path) { Add({"folder", {path}}, false); }

// The path must have no trailing backslash, because FileToWrite looks up a file's folder without
// one.
void InstallRecord::FolderMade(const std::string& path) {
  if (journal_) folders_made_.insert(platform::AnsiUpper(path));
}

// The copy is synced before its name is returned, so a journal line never names a copy still
// unwritten.
std::string InstallRecord::KeepCopy(const std::string& path) {
  const std::string name = std::to_string(++copies_) + ".old";
  const std::string bytes =
      ReadFileBytes(files_, path, platform::ShareMode::kDenyNone, kRecordReadLimit);
  std::unique_ptr<platform::File> copy = files_.CreateFile(folder_ + name);
  copy->Write(bytes.data(), bytes.size());
  copy->Sync();
  return name;
}

// The second field says what stood there before: a copy's name, "" for no file, or "=" for a file
// already in the record.
void InstallRecord::FileToWrite(const std::string& path) {
  if (!journal_) return;
  const std::string key = platform::AnsiUpper(path);
  // A second copy would hold what the installation wrote, not the user's original, so the first
  // entry stays the one that counts.
  if (files_known_.count(key)) {
    Add({"file", {path, "="}}, false);
    return;
  }
  const size_t slash = path.rfind('\\');
  // A file directly inside a folder made by this run cannot have been there before, which spares
  // the look at the disk.
  const bool in_new_folder =
      slash != std::string::npos && folders_made_.count(key.substr(0, slash)) != 0;
  const bool there = !in_new_folder && files_.FileExists(path);
  const std::string copy = there ? KeepCopy(path) : "";
  // Synced only when a copy exists, since the original is about to be overwritten. The file
  // becomes known after the entry is written, so an error here leaves it unknown.
  Add({"file", {path, copy}}, there);
  files_known_.insert(key);
}

// Unlike FileToWrite, this neither looks for an existing file nor keeps a copy.
void InstallRecord::FileMade(const std::string& path) {
  if (!journal_) return;
  Add({"file", {path, files_known_.count(platform::AnsiUpper(path)) ? "=" : ""}}, false);
  files_known_.insert(platform::AnsiUpper(path));
}

void InstallRecord::FileWritten(const std::string& path, int64_t size, uint32_t crc) {
  // Held back until the next entry (most often the next file's) and written
  // with it, which halves the journal's writes. Until then the file has only
  // its "file" entry, as while it was being written: a run killed meanwhile
  // leaves a file the uninstall takes for the run's, which it is.
  if (journal_) held_ += Line({"written", {path, std::to_string(size), Hex(crc)}});
}

void InstallRecord::KeyToMake(platform::RootKey root, const std::string& path) {
  Add({"key", {RecordKeyName(root, path)}}, false);
}

// Old and new value each take a type and a data field: a new string value (type 1) "x" with no
// predecessor ends in "-", "", "1", "x". Replacing an existing value is synced, because its old
// data then survives only in the journal.
void InstallRecord::ValueToSet(platform::RootKey root, const std::string& key,
                               const std::string& name, const platform::RegValue* old_value,
                               const platform::RegValue* new_value) {
  Add({"value",
       {RecordKeyName(root, key), name, TypeField(old_value), old_value ? old_value->data : "",
        TypeField(new_value), new_value ? new_value->data : ""}},
      old_value != nullptr);
}

void InstallRecord::IdeLineAdded(const std::string& file, const std::string& line) {
  Add({"line", {file, line}}, false);
}

void InstallRecord::LinkSaved(const std::string& path, const std::string& target) {
  Add({"link", {path, target}}, false);
}

}  // namespace setup
