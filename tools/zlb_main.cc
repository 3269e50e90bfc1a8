// zlb: makes, lists, checks and extracts ZLB archives.
//
//   zlb create [--level N] [--store GLOB]... [--plain-directory] [--prefix-empty] ARCHIVE FOLDER
//   zlb list ARCHIVE
//   zlb test ARCHIVE
//   zlb extract [--no-paths] [--check-crc] ARCHIVE DESTINATION
//
//   zlb --help | --version
//
// Paths are host paths; they reach the archive code as Windows paths on
// drive Z:, which a private throw-away prefix maps to the host's root, so the
// user's own prefix is neither needed nor touched.
// Exit codes: 0 success, 1 the archive or a file failed ("zlb: FILE: reason"
// on standard error), 2 a wrong command line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "archive/zlb_check.h"
#include "archive/zlb_decoder.h"
#include "archive/zlb_writer.h"
#include "archive/zlib_archive.h"
#include "platform/codepage.h"
#include "platform/exception.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/prefix.h"

namespace tools {
namespace {

const char kVersion[] = "zlb 1.0\n";

// Goes to standard error after a wrong command line, but to standard output when asked for with
// --help.
const char kUsage[] =
    "usage: zlb create [--level N] [--store GLOB]... [--plain-directory] [--prefix-empty] ARCHIVE "
    "FOLDER\n"
    "       zlb list ARCHIVE\n"
    "       zlb test ARCHIVE\n"
    "       zlb extract [--no-paths] [--check-crc] ARCHIVE DESTINATION\n"
    "       zlb --help | --version\n";

// The default level named here has to agree with the starting value of `level` in Create.
const char kHelp[] =
    "Makes, lists, checks and extracts ZLB archives.\n"
    "\n"
    "  create   packs every file below FOLDER into ARCHIVE (deflated at --level,\n"
    "           default 9; files matching a --store pattern copied as they are)\n"
    "  list     prints each entry: size, how it is stored, CRC-32, folder and name\n"
    "  test     checks the archive and every entry as an extraction would,\n"
    "           writing nothing\n"
    "  extract  writes every entry below DESTINATION (--no-paths: all in\n"
    "           DESTINATION itself; --check-crc: each file checked as written)\n"
    "\n"
    "Exit codes: 0 done, 1 the archive or a file failed (the reason on standard\n"
    "error), 2 a wrong command line.\n";

// Raised for a wrong command line; main prints the reason with the usage text and returns 2. Like
// FileError it does not derive from platform::Exception, so the handlers for that type inside the
// commands let it pass.
struct UsageError {
  std::string why;
};

// A failure about one file, named as the user wrote it.
struct FileError {
  std::string file, why;
};

// A prefix in a new temporary folder whose Z: drive is the host root;
// removed when the tool ends.
class ScratchPrefix {
 public:
  ScratchPrefix() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so the pattern is copied into a writable buffer
    // with its own terminating zero. An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zlb-prefix-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw platform::Exception("Cannot make a temporary folder in " + pattern);
    folder_ = buffer.data();
    prefix_ = std::make_unique<platform::posix::Prefix>(folder_, platform::posix::Prefix::CurrentUser());
    // The layout is made on disk before the file system is built on the prefix.
    prefix_->EnsureLayout();
    files_ = std::make_unique<platform::posix::PosixFileSystem>(*prefix_);
  }
  ~ScratchPrefix() {
    // The file system was built from *prefix_, so it goes first, before the folders it works on
    // are deleted.
    files_.reset();
    // Taking an error code keeps remove_all from throwing for a file it cannot remove, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);  // removes the drive links, never follows them
  }
  platform::FileSystem& files() { return *files_; }

 private:
  std::string folder_;
  std::unique_ptr<platform::posix::Prefix> prefix_;
  std::unique_ptr<platform::posix::PosixFileSystem> files_;
};

// The Windows path on drive Z: of a host path.
std::string ToWindows(const std::string& host) {
  // An absolute path starts with a slash, which is what lets "Z:" be put straight in front.
  // Normalising works on the text alone, so an archive that does not exist yet is fine: from
  // /home/a, "out/../x.zlb" becomes /home/a/x.zlb and then Z:\home\a\x.zlb.
  std::string absolute = std::filesystem::absolute(host).lexically_normal().string();
  bool lossless = true;
  std::string ansi = platform::Utf8ToAnsi(absolute, &lossless);
  // Refused rather than passed on altered, since a replaced character would name a different file.
  // The message shows the path as typed.
  if (!lossless) throw FileError{host, "Path cannot be written in Windows-1252"};
  for (char& c : ansi)
    if (c == '/') c = '\\';
  return "Z:" + ansi;
}

// Splits leading options from the operands; `takes_value` names the options
// followed by a value.
struct Args {
  // Option and value in the order typed; a flag carries an empty value.
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;
};

// Options are recognised only before the first operand. A lone "-" is too short to be an option
// and so counts as an operand, and "--" ends the options, which allows operands that begin with a
// dash. The operand count must match exactly, so callers may index operands without checking.
Args Parse(const std::vector<std::string>& argv, const std::vector<std::string>& flags,
           const std::vector<std::string>& valued, size_t operands) {
  Args out;
  size_t i = 0;
  for (; i < argv.size() && argv[i].size() > 1 && argv[i][0] == '-'; ++i) {
    const std::string& a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    bool is_flag = false, is_valued = false;
    for (const auto& f : flags) is_flag |= a == f;
    for (const auto& v : valued) is_valued |= a == v;
    if (is_flag) {
      // A valued option takes the next argument whatever it looks like, even one starting with a
      // dash. As the last argument it has no value and falls through to the error.
      out.options.emplace_back(a, "");
    } else if (is_valued && i + 1 < argv.size()) {
      out.options.emplace_back(a, argv[++i]);
    } else {
      throw UsageError{"unknown or incomplete option " + a};
    }
  }
  out.operands.assign(argv.begin() + static_cast<long>(i), argv.end());
  if (out.operands.size() != operands) throw UsageError{"wrong number of operands"};
  return out;
}

// Runs `step`, naming `file` in what it raises.
template <typename Step>
auto About(const std::string& file, Step step) -> decltype(step()) {
  // Only platform::Exception is translated; a UsageError or FileError passes unchanged. The return
  // type follows the step, so steps returning nothing work too.
  try {
    return step();
  } catch (const platform::Exception& e) {
    throw FileError{file, e.Message()};
  }
}

int Create(platform::FileSystem& files, const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"--plain-directory", "--prefix-empty"}, {"--level", "--store"}, 2);
  archive::ZlbLayout layout;
  int level = 9;
  std::vector<std::string> stored;
  // Options apply in order, so of several --level the last wins, while each --store adds another
  // pattern.
  for (const auto& [name, value] : args.options) {
    if (name == "--plain-directory") layout.compress_directory = false;
    if (name == "--prefix-empty") layout.empty_prefix = true;
    if (name == "--store") stored.push_back(value);
    if (name == "--level") {
      // Exactly one digit is accepted, so "10" and an empty value are refused.
      if (value.size() != 1 || value[0] < '0' || value[0] > '9') throw UsageError{"--level takes 0 to 9"};
      level = value[0] - '0';
    }
  }
  const std::string archive = ToWindows(args.operands[0]);
  const std::string folder = ToWindows(args.operands[1]);
  // Checked before the archive is created, so a mistyped folder leaves nothing behind.
  if (!files.FolderExists(folder)) throw FileError{args.operands[1], "Folder not found"};
  // Stands outside the try block below: if the archive cannot be created, the handler that deletes
  // it must not run.
  auto out = About(args.operands[0], [&] { return files.CreateFile(archive); });
  try {
    archive::ZlbWriter writer([&](const void* p, size_t n) { out->Write(p, n); }, layout);
    // Asked for a mode by name: a match with any one pattern is enough to store the file, and
    // everything else gets the common level.
    writer.AddFolder(files, folder, [&](const std::string& name) {
      for (const auto& glob : stored)
        if (archive::MatchesGlob(glob, name)) return archive::ZlbEntryMode{true, 0};
      return archive::ZlbEntryMode{false, level};
    });
    // The order matters: finish the archive, sync it, then close it. The writer's callback
    // dereferences `out`, so nothing may be written through it after the reset. The count is
    // printed last, once all of that has succeeded.
    writer.Finish();
    out->Sync();
    out.reset();
    const size_t count = writer.entries().size();
    std::printf("%zu %s\n", count, count == 1 ? "entry" : "entries");
  } catch (const platform::Exception& e) {
    // Closes the file before it is deleted.
    out.reset();
    files.DeleteFile(archive);  // no half-made archive is left behind
    throw FileError{args.operands[0], e.Message()};
  }
  return 0;
}

int List(platform::FileSystem& files, const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {}, 1);
  const std::string path = ToWindows(args.operands[0]);
  // The file handle is local to the step, and the directory is used after it is gone. Failures to
  // open and to read the directory are both reported under the archive's name.
  const archive::ZlbDirectory directory = About(args.operands[0], [&] {
    auto file = archive::OpenZlbFile(files, path);
    return archive::OpenZlb(*file);
  });
  for (size_t i = 0; i < directory.size(); ++i) {
    const archive::ZlbEntryInfo e = directory[i];
    // Folder and name are joined without adding a separator, then converted from the ANSI code
    // page to UTF-8 for the terminal.
    std::printf("%12d  %-8s  %08X  %s\n", e.file_size, e.stored ? "stored" : "deflated", e.file_crc,
                platform::AnsiToUtf8(std::string(e.path) + std::string(e.name)).c_str());
  }
  return 0;
}

int Test(platform::FileSystem& files, const std::vector<std::string>& argv) {
  Args args = Parse(argv, {}, {}, 1);
  const std::string path = ToWindows(args.operands[0]);
  // A failed check leaves by exception, so OK is printed only when the whole test has passed.
  About(args.operands[0], [&] { archive::TestArchive(files, path); });
  std::printf("OK\n");
  return 0;
}

int Extract(platform::FileSystem& files, const std::vector<std::string>& argv) {
  Args args = Parse(argv, {"--no-paths", "--check-crc"}, {}, 2);
  archive::TZLBArchive reader(files);
  // Folders are kept unless --no-paths turns them off; CheckCRC is left at the reader's own
  // default unless asked for.
  reader.ExtractWithPath = true;
  for (const auto& option : args.options) {
    if (option.first == "--no-paths") reader.ExtractWithPath = false;
    if (option.first == "--check-crc") reader.CheckCRC = true;
  }
  const std::string source = ToWindows(args.operands[0]), destination = ToWindows(args.operands[1]);
  About(args.operands[0], [&] { return reader.OpenArchive(source); });
  if (isatty(STDERR_FILENO)) {
    int total = 0;
    std::string shown;
    reader.OnTotalProgress = [&](int percent) { total = percent; };
    // Redrawn once per file rather than once per 4096 bytes.
    reader.OnProgress = [&](const std::string& message, int) {
      if (message == shown) return;
      shown = message;
      const int width = 30, filled = total * width / 100;
      std::fprintf(stderr, "\r[%s%s] %3d%% %-40.40s", std::string(filled, '#').c_str(),
                   std::string(width - filled, ' ').c_str(), total,
                   platform::AnsiToUtf8(message).c_str());
    };
  }
  // About is not used here because the file to blame depends on the failure, told apart by
  // comparing the message text.
  try {
    reader.ExtractAll(destination);
  } catch (const platform::Exception& e) {
    // A folder that cannot be made is the destination's doing, not the archive's.
    throw FileError{e.Message() == archive::kUnableToCreatePath ? args.operands[1] : args.operands[0],
                    e.Message()};
  }
  if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");
  return 0;
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << tools::kUsage;
    return 2;
  }
  // Help and version are recognised only as the sole argument; "zlb --help list" ends as an
  // unknown command with exit code 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << tools::kUsage << "\n" << tools::kHelp;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << tools::kVersion;
    return 0;
  }
  const std::string command = args.front();
  args.erase(args.begin());
  try {
    // The commands share one signature, so the choice is a function pointer that stays null for an
    // unknown name.
    int (*run)(platform::FileSystem&, const std::vector<std::string>&) = nullptr;
    if (command == "create") run = tools::Create;
    if (command == "list") run = tools::List;
    if (command == "test") run = tools::Test;
    if (command == "extract") run = tools::Extract;
    // Thrown before the scratch prefix is made, so a mistyped command creates no temporary folder.
    if (!run) throw tools::UsageError{"unknown command " + command};
    // Lives inside the try block, so its folder is removed both on a normal return and when a
    // command throws, before the handlers below print anything.
    tools::ScratchPrefix scratch;
    return run(scratch.files(), args);
  } catch (const tools::UsageError& e) {
    std::cerr << "zlb: " << e.why << "\n" << tools::kUsage;
    return 2;
  } catch (const tools::FileError& e) {
    std::cerr << "zlb: " << e.file << ": " << e.why << "\n";
    // Catches what no command tied to a file, such as a temporary folder that cannot be made.
    return 1;
  } catch (const platform::Exception& e) {
    std::cerr << "zlb: " << e.Message() << "\n";
    return 1;
  }
}
