#ifndef SETUP_INSTALL_RECORD_H_
#define SETUP_INSTALL_RECORD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"

namespace setup {

// The installation's record: an account of what installing changed on this
// machine, kept so that --uninstall undoes exactly that. It is a journal in
// the product's installation data folder, appended to before each step is
// taken (write-ahead), so that a run stopped at any point, even killed, leaves
// a record that names everything it may have made. A second installation
// over the first continues the same record: what was there before the first
// stays what comes back.
//
// The journal "record.txt" is text, one entry a line ending in CR LF, its
// fields separated by a TAB, each field with '%', TAB, CR, LF and the other
// control bytes written as "%XX" (two hex digits). The first line names the
// format. A last line without its line end was cut short by a stop and is
// not part of the record. Entries:
//   folder  <path>                   a folder about to be made
//   file    <path> <kept copy>       a file about to be written; the copy of
//                                    what was there before, by its name in
//                                    the record's folder, "" when nothing was
//                                    there, "=" when an earlier entry of the
//                                    record already holds it
//   written <path> <size> <crc>      the file as the run left it (CRC-32 in
//                                    hex): no such entry after a "file" one
//                                    means the write never finished
//   key     <root\path>              a registry key about to be made
//   value   <root\path> <name> <old type> <old data> <new type> <new data>
//                                    a value about to be set (type "-": no
//                                    value), data as the registry hands it
//   line    <file> <line>            a line added to an IDE help file
//   link    <path> <target>          a link saved (its file has its own
//                                    "file" and "written" entries)
struct RecordEntry {
  std::string kind;
  std::vector<std::string> fields;
};

// "HKEY_LOCAL_MACHINE\path" or "HKEY_CURRENT_USER\path", as entries name keys.
std::string RecordKeyName(platform::RootKey root, const std::string& path);
// The reverse; false for a name of neither root.
bool ParseRecordKeyName(const std::string& name, platform::RootKey* root, std::string* path);

// The folder of the product's installation data, with a trailing backslash:
// "<Windows folder>\Installer\<title>\" (a title of no usable letters gives
// "Setup"). The record lives there, and whatever else the installation keeps
// for itself outside its install root.
std::string InstallationDataFolder(platform::FileSystem& files, const std::string& title);

// The journal's file in `folder` (as InstallationDataFolder gives it).
std::string RecordFile(const std::string& folder);

// Reads the record in `folder`. False when there is none. Raises
// platform::Exception when it cannot be read or is not a record, one
// without a whole first line (empty, stopped in it) included.
bool ReadRecord(platform::FileSystem& files, const std::string& folder,
                std::vector<RecordEntry>* entries);

// The writer. Every call made before Open is silent. The record's own files
// go straight to the file system it is given, which must not be one that
// records (it would record itself).
class InstallRecord {
 public:
  explicit InstallRecord(platform::FileSystem& files) : files_(files) {}
  ~InstallRecord();
  InstallRecord(const InstallRecord&) = delete;
  InstallRecord& operator=(const InstallRecord&) = delete;

  // Starts (or continues) the record in `folder`, making the folder and
  // the missing folders above it, each noted as the record's first entries.
  // Raises platform::Exception when the record cannot be made.
  void Open(const std::string& folder);
  bool IsOpen() const { return journal_ != nullptr; }
  // The folder given to Open.
  const std::string& Folder() const { return folder_; }

  // Each of these adds an entry before the step it names is taken, and
  // raises platform::Exception when it cannot: the step must then not be
  // taken. Those that would lose what was there (a file's old content, a
  // value's old data) reach the disk before they return.
  void FolderToMake(const std::string& path);
  // A folder the run has just made: nothing was in it before the run, so a
  // file written there needs no look for an earlier one to keep.
  void FolderMade(const std::string& path);
  // Keeps a copy of the file at `path` when there is one and the record has
  // none yet.
  void FileToWrite(const std::string& path);
  // Reaches the journal with the next entry, or at Sync.
  void FileWritten(const std::string& path, int64_t size, uint32_t crc);
  // A file the run made by other means, or before the record was open (its
  // work files): no copy is kept, and without a FileWritten after it the
  // uninstall removes whatever is at `path`.
  void FileMade(const std::string& path);
  void KeyToMake(platform::RootKey root, const std::string& path);
  // `old_value` / `new_value` null: no value.
  void ValueToSet(platform::RootKey root, const std::string& key, const std::string& name,
                  const platform::RegValue* old_value, const platform::RegValue* new_value);
  void IdeLineAdded(const std::string& file, const std::string& line);
  void LinkSaved(const std::string& path, const std::string& target);
  // Forces what was added to the disk, the entries held back too.
  void Sync();

 private:
  // Learns the paths and copies of the "file" entries of the journal `path`
  // an earlier run left. False when it is only the start of its first line.
  bool NoteEarlierFiles(const std::string& path);
  void Add(const RecordEntry& entry, bool durable);
  std::string KeepCopy(const std::string& path);

  platform::FileSystem& files_;
  std::string folder_;
  std::unique_ptr<platform::File> journal_;
  std::string held_;                   // entries written with the next one
  std::set<std::string> files_known_;  // upper-case paths with a "file" entry
  std::set<std::string> folders_made_;  // upper-case paths of folders FolderMade names
  int copies_ = 0;                     // kept copies so far
};

// The CRC-32 of the file's content and its size. Raises platform::Exception
// when it cannot be read.
uint32_t FileCrc(platform::FileSystem& files, const std::string& path, int64_t* size);
// The same of an open file, read from its current position to its end.
uint32_t ContentCrc(platform::File& file, int64_t* size);

}  // namespace setup

#endif  // SETUP_INSTALL_RECORD_H_
