#ifndef PLATFORM_TESTING_FILE_SYSTEM_CONTRACT_H_
#define PLATFORM_TESTING_FILE_SYSTEM_CONTRACT_H_

// What every FileSystem must do, as one suite that runs against the real one
// and against each double, so they cannot drift apart. Include this in one
// test file per implementation and instantiate it there:
//
//   using platform::testing::FileSystemContract;
//   INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContract,
//                            ::testing::Values(&MakePosixFileSystem));
//
// The suite speaks only through the FileSystem interface.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/file_system.h"

namespace platform {
namespace testing {

// A file system to test and a folder in it that is empty and writable.
class FileSystemUnderTest {
 public:
  virtual ~FileSystemUnderTest() = default;
  virtual FileSystem& files() = 0;
  // An absolute Windows path on drive C:, without a trailing backslash.
  virtual std::string root() = 0;
};

using FileSystemFactory = std::unique_ptr<FileSystemUnderTest> (*)();

class FileSystemContract : public ::testing::TestWithParam<FileSystemFactory> {
 protected:
  void SetUp() override {
    under_test_ = GetParam()();
    root_ = under_test_->root();
  }

  FileSystem& fs() { return under_test_->files(); }
  std::string At(const std::string& name) { return root_ + "\\" + name; }

  void Put(const std::string& path, const std::string& text) {
    std::unique_ptr<File> f = fs().CreateFile(path);
    f->Write(text.data(), text.size());
  }
  std::string Get(const std::string& path) {
    std::unique_ptr<File> f = fs().OpenFile(path, ShareMode::kDenyWrite);
    return ReadAll(*f);
  }
  static std::string ReadAll(File& f) {
    std::string text;
    char buffer[7];  // small, so reads come in pieces
    while (size_t n = f.Read(buffer, sizeof buffer)) text.append(buffer, n);
    return text;
  }
  // The names FindFirst lists for `pattern` with `mask`, in order.
  std::vector<std::string> List(const std::string& pattern, uint32_t mask) {
    std::vector<std::string> names;
    FindData data;
    std::unique_ptr<FindHandle> h = fs().FindFirst(pattern, mask, &data);
    if (!h) return names;
    do {
      names.push_back(data.name);
    } while (h->Next(&data));
    return names;
  }
  // The message of what `op` raises ("" when it raises nothing).
  static std::string Raised(const std::function<void()>& op) {
    try {
      op();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "";
  }

  std::unique_ptr<FileSystemUnderTest> under_test_;
  std::string root_;
};

TEST_P(FileSystemContract, FileReadWriteSeek) {
  std::unique_ptr<File> f = fs().CreateFile(At("data.bin"));
  f->Write("0123456789", 10);
  EXPECT_EQ(f->Position(), 10);
  EXPECT_EQ(f->Size(), 10);
  f->Seek(4);
  char buffer[16] = {};
  EXPECT_EQ(f->Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "456");
  EXPECT_EQ(f->Read(buffer, sizeof buffer), 3u);  // what is left
  EXPECT_EQ(f->Read(buffer, sizeof buffer), 0u);  // end of file
  f->Seek(20);
  EXPECT_EQ(f->Read(buffer, sizeof buffer), 0u);
  f->Write("x", 1);  // past the end: the gap reads as zeros
  EXPECT_EQ(f->Size(), 21);
  f->Sync();
  EXPECT_FALSE(Raised([&] { f->Seek(-1); }).empty());
  f.reset();
  EXPECT_EQ(Get(At("data.bin")), std::string("0123456789") + std::string(10, '\0') + "x");
}

TEST_P(FileSystemContract, CreateReplacesAndReadWriteKeepsTheRest) {
  Put(At("f.txt"), "a long first content");
  Put(At("f.txt"), "short");
  EXPECT_EQ(Get(At("f.txt")), "short");

  std::unique_ptr<File> f = fs().OpenFileReadWrite(At("f.txt"), ShareMode::kExclusive);
  EXPECT_EQ(f->Position(), 0);
  f->Write("SH", 2);
  f.reset();
  EXPECT_EQ(Get(At("f.txt")), "SHort");
}

TEST_P(FileSystemContract, OpenAndCreateFailures) {
  Put(At("file"), "x");
  ASSERT_TRUE(fs().CreateFolder(At("dir")));
  struct Case {
    std::string path;
    bool create_fails;  // CreateFile fails too, not only the opens
  } cases[] = {
      {At("missing.txt"), false}, {At("no folder\\x.txt"), true},
      {At("file\\x.txt"), true},  // a file where a folder should be
      {At("dir"), true},          {At("bad|name"), true},
      {"Q:\\x.txt", true},  // a drive that does not exist
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Raised([&] {
                fs().OpenFile(c.path, ShareMode::kDenyNone);
              }).rfind("Cannot open file \"" + c.path + "\". ", 0),
              0u)
        << c.path;
    EXPECT_EQ(Raised([&] {
                fs().OpenFileReadWrite(c.path, ShareMode::kDenyNone);
              }).rfind("Cannot open file \"" + c.path + "\". ", 0),
              0u)
        << c.path;
    if (c.create_fails) {
      EXPECT_EQ(Raised([&] {
                  fs().CreateFile(c.path);
                }).rfind("Cannot create file \"" + c.path + "\". ", 0),
                0u)
          << c.path;
    }
  }
}

TEST_P(FileSystemContract, ExistsDelete) {
  Put(At("a.txt"), "A");
  Put(At("b.txt"), "B");
  ASSERT_TRUE(fs().CreateFolder(At("dir")));
  EXPECT_TRUE(fs().FileExists(At("a.txt")));
  EXPECT_FALSE(fs().FolderExists(At("a.txt")));
  EXPECT_TRUE(fs().FolderExists(At("dir")));
  EXPECT_FALSE(fs().FileExists(At("dir")));
  EXPECT_FALSE(fs().FileExists(At("none")));
  EXPECT_FALSE(fs().FolderExists(At("none")));

  Put(At("dir\\c.txt"), "C");

  EXPECT_FALSE(fs().DeleteFile(At("dir")));
  EXPECT_FALSE(fs().DeleteFile(At("none")));
  EXPECT_FALSE(fs().DeleteFile(At("bad<")));
  EXPECT_TRUE(fs().DeleteFile(At("dir\\c.txt")));
  EXPECT_FALSE(fs().FileExists(At("dir\\c.txt")));
}

// Replacing gives the file its new content in place and leaves nothing
// else beside it; what cannot be replaced keeps its content.
TEST_P(FileSystemContract, ReplaceFile) {
  Put(At("a.txt"), "a much longer old text");
  fs().ReplaceFile(At("A.TXT"), "new");
  EXPECT_EQ(Get(At("a.txt")), "new");
  fs().ReplaceFile(At("a.txt"), "");
  EXPECT_EQ(Get(At("a.txt")), "");

  ASSERT_TRUE(fs().CreateFolder(At("dir")));
  for (const char* name : {"none.txt", "dir", "none\\x.txt"}) {
    EXPECT_THROW(fs().ReplaceFile(At(name), "x"), Exception) << name;
  }
  Put(At("a.txt"), "held");
  {
    std::unique_ptr<File> held = fs().OpenFile(At("a.txt"), ShareMode::kDenyNone);
    EXPECT_THROW(fs().ReplaceFile(At("a.txt"), "other"), Exception);
  }
  EXPECT_EQ(Get(At("a.txt")), "held");
  const std::vector<std::string> names = List(At("*"), kAttrAnyFile);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{".", "..", "a.txt", "dir"}));
}

TEST_P(FileSystemContract, Folders) {
  EXPECT_TRUE(fs().CreateFolder(At("one")));
  EXPECT_FALSE(fs().CreateFolder(At("one")));         // exists
  EXPECT_FALSE(fs().CreateFolder(At("two\\three")));  // parent missing
  EXPECT_FALSE(fs().CreateFolder(At("t*")));
  Put(At("one\\f"), "");
  EXPECT_FALSE(fs().RemoveFolder(At("one")));  // not empty
  EXPECT_FALSE(fs().RemoveFolder(At("one\\f")));
  EXPECT_FALSE(fs().RemoveFolder(At("none")));
  EXPECT_TRUE(fs().DeleteFile(At("one\\f")));
  EXPECT_TRUE(fs().RemoveFolder(At("one")));
  EXPECT_FALSE(fs().FolderExists(At("one")));
}

// A change that fails says why, in the system's words, and changes nothing.
TEST_P(FileSystemContract, AFailedChangeGivesAReason) {
  ASSERT_TRUE(fs().CreateFolder(At("one")));
  Put(At("one\\f"), "f");
  const std::string current = fs().CurrentFolder();
  const struct {
    const char* change;
    std::function<Status()> run;
  } cases[] = {
      {"create an existing folder", [&] { return fs().CreateFolder(At("one")); }},
      {"create below a missing folder", [&] { return fs().CreateFolder(At("two\\three")); }},
      {"remove a folder that is not empty", [&] { return fs().RemoveFolder(At("one")); }},
      {"remove a file", [&] { return fs().RemoveFolder(At("one\\f")); }},
      {"remove a missing folder", [&] { return fs().RemoveFolder(At("none")); }},
      {"delete a folder", [&] { return fs().DeleteFile(At("one")); }},
      {"delete a missing file", [&] { return fs().DeleteFile(At("none")); }},
      {"enter a missing folder", [&] { return fs().SetCurrentFolder(At("none")); }},
      {"enter a file", [&] { return fs().SetCurrentFolder(At("one\\f")); }},
  };
  for (const auto& c : cases) {
    const Status status = c.run();
    EXPECT_FALSE(status) << c.change;
    EXPECT_NE(status.reason(), "") << c.change;
  }
  EXPECT_EQ(fs().CurrentFolder(), current);
  EXPECT_EQ(Get(At("one\\f")), "f");
}

// Without links, what leads out of a folder is a path beside it or one that
// climbs out with "..". Paths that do not exist yet are judged as written.
TEST_P(FileSystemContract, WhatLeadsOutOfAFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("dest")));
  ASSERT_TRUE(fs().CreateFolder(At("dest\\sub")));
  const struct {
    std::string path, folder;
    bool out;
  } cases[] = {
      {At("dest"), At("dest"), false},
      {At("dest\\sub\\file"), At("dest"), false},
      {At("DEST\\Sub\\new\\deeper"), At("dest"), false},
      {At("later\\x"), At("later"), false},
      // A folder named with its trailing backslash, there or not yet.
      {At("dest\\sub\\file"), At("dest\\"), false},
      {At("later\\x"), At("later\\"), false},
      {At("x"), At("dest\\"), true},
      {At("dest\\..\\x"), At("dest"), true},
      {At("destination\\x"), At("dest"), true},
      {At("x"), At("dest"), true},
      {At("dest"), At("dest\\sub"), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.out, fs().LeadsOutOf(c.path, c.folder)) << c.path << " of " << c.folder;
  }
}

// A folder opened to make files in is one that exists and stays inside the
// root; its files are made as CreateFile makes them, letter case and all.
TEST_P(FileSystemContract, FilesMadeInAnOpenedFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("dest")));
  ASSERT_TRUE(fs().CreateFolder(At("dest\\Sub")));
  ASSERT_TRUE(fs().CreateFolder(At("beside")));
  Put(At("dest\\Sub\\Old.Txt"), "an old, longer text");
  Put(At("dest\\file"), "");
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {At("dest"), true},           {At("DEST\\sub"), true},       {At("dest\\none"), false},
      {At("dest\\file"), false},    {At("beside"), false},         {At("dest\\..\\beside"), false},
      {At("dest\\sub\\.."), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.opens, fs().OpenFolder(c.path, At("dest")) != nullptr) << c.path;
  }

  std::unique_ptr<Folder> sub = fs().OpenFolder(At("dest\\SUB"), At("dest"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Path(), At("dest\\SUB"));
  for (const char* name : {"new.txt", "OLD.TXT", "caf\xE9.txt"}) {
    std::unique_ptr<File> f = sub->CreateFile(name);
    f->Write(name, 3);
  }
  EXPECT_EQ(List(At("dest\\Sub\\*"), 0),
            (std::vector<std::string>{"caf\xE9.txt", "new.txt", "Old.Txt"}));
  EXPECT_EQ(Get(At("dest\\Sub\\Old.Txt")), "OLD");
  EXPECT_EQ(Get(At("dest\\Sub\\CAF\xC9.TXT")), "caf");
  for (const char* name : {"", "..", "a\\b", "a/b", "t*", "x:y"}) {
    EXPECT_EQ(Raised([&] { sub->CreateFile(name); }).rfind("Cannot create file \"", 0), 0u)
        << name;
  }
  {
    std::unique_ptr<File> held = fs().OpenFile(At("dest\\Sub\\new.txt"), ShareMode::kDenyNone);
    EXPECT_NE(Raised([&] { sub->CreateFile("new.txt"); }), "");
  }
  EXPECT_EQ(Get(At("dest\\Sub\\new.txt")), "new");
}

// A file read in an opened folder is found as OpenFile finds it, letter
// case aside; a missing name, a folder, a name that is not one name or a
// file another holds raises the text OpenFile gives.
TEST_P(FileSystemContract, FilesReadInAnOpenedFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("dest")));
  ASSERT_TRUE(fs().CreateFolder(At("dest\\Sub")));
  Put(At("dest\\Old.Txt"), "old");
  std::unique_ptr<Folder> dest = fs().OpenFolder(At("dest"), At("dest"));
  ASSERT_NE(dest, nullptr);
  for (const char* name : {"Old.Txt", "OLD.TXT", "old.txt"}) {
    std::unique_ptr<File> f = dest->OpenFile(name, ShareMode::kDenyWrite);
    char got[8] = {};
    EXPECT_EQ(f->Read(got, sizeof got), 3u) << name;
    EXPECT_EQ(std::string(got, 3), "old") << name;
  }
  for (const char* name : {"none.txt", "Sub", "", "..", "a\\b", "t*"}) {
    EXPECT_EQ(Raised([&] { dest->OpenFile(name, ShareMode::kDenyNone); })
                  .rfind("Cannot open file \"" + At("dest\\"), 0),
              0u)
        << name;
  }
  EXPECT_EQ(Raised([&] { dest->OpenFile("none.txt", ShareMode::kDenyNone); }),
            Raised([&] { fs().OpenFile(At("dest\\none.txt"), ShareMode::kDenyNone); }));
  std::unique_ptr<File> held = fs().CreateFile(At("dest\\held.txt"));
  EXPECT_NE(Raised([&] { dest->OpenFile("held.txt", ShareMode::kDenyNone); }), "");
}

// A folder made in an opened folder is new and opened at once; a name that
// is taken, in any letter case, or is not one name makes nothing.
TEST_P(FileSystemContract, FoldersMadeInAnOpenedFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("dest")));
  ASSERT_TRUE(fs().CreateFolder(At("dest\\Sub")));
  Put(At("dest\\File"), "f");
  std::unique_ptr<Folder> dest = fs().OpenFolder(At("dest"), At("dest"));
  ASSERT_NE(dest, nullptr);

  std::unique_ptr<Folder> made = dest->CreateFolder("New");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Path(), At("dest\\New"));
  std::unique_ptr<Folder> deeper = made->CreateFolder("deeper");
  ASSERT_NE(deeper, nullptr);
  EXPECT_EQ(deeper->Path(), At("dest\\New\\deeper"));
  deeper->CreateFile("f.txt")->Write("in", 2);
  made->CreateFile("g.txt")->Write("beside", 6);
  EXPECT_EQ(Get(At("dest\\new\\DEEPER\\F.TXT")), "in");
  EXPECT_EQ(Get(At("dest\\NEW\\g.txt")), "beside");
  const std::vector<std::string> inside = List(At("dest\\New\\*"), kAttrDirectory);
  EXPECT_EQ(std::set<std::string>(inside.begin(), inside.end()),
            (std::set<std::string>{".", "..", "deeper", "g.txt"}));

  for (const char* name : {"sub", "FILE", "new", "", ".", "..", "a\\b", "a/b", "t*", "x:y"}) {
    EXPECT_EQ(dest->CreateFolder(name), nullptr) << name;
  }
  EXPECT_EQ(Get(At("dest\\File")), "f");
  const std::vector<std::string> all = List(At("dest\\*"), kAttrDirectory);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()),
            (std::set<std::string>{".", "..", "File", "New", "Sub"}));
}

TEST_P(FileSystemContract, PrivateFolders) {
  ASSERT_TRUE(fs().CreateFolder(At("mine")));
  Put(At("file"), "x");
  EXPECT_TRUE(fs().IsPrivateFolder(At("mine")));
  EXPECT_TRUE(fs().IsPrivateFolder(At("MINE")));
  EXPECT_FALSE(fs().IsPrivateFolder(At("file")));
  EXPECT_FALSE(fs().IsPrivateFolder(At("none")));
  EXPECT_FALSE(fs().IsPrivateFolder(At("t*")));
}

TEST_P(FileSystemContract, CurrentFolder) {
  ASSERT_TRUE(fs().CreateFolder(At("sub")));
  Put(At("sub\\f.txt"), "f");
  ASSERT_TRUE(fs().SetCurrentFolder(At("sub\\")));
  EXPECT_EQ(fs().CurrentFolder(), At("sub"));
  EXPECT_EQ(Get("f.txt"), "f");
  EXPECT_EQ(Get(".\\..\\sub\\f.txt"), "f");
  Put("g.txt", "g");
  EXPECT_TRUE(fs().FileExists(At("sub\\g.txt")));

  EXPECT_FALSE(fs().SetCurrentFolder("none"));
  EXPECT_FALSE(fs().SetCurrentFolder("f.txt"));
  EXPECT_EQ(fs().CurrentFolder(), At("sub"));

  ASSERT_TRUE(fs().SetCurrentFolder(".."));
  EXPECT_EQ(fs().CurrentFolder(), root_);
  ASSERT_TRUE(fs().SetCurrentFolder("\\"));
  EXPECT_EQ(fs().CurrentFolder(), "C:\\");
  ASSERT_TRUE(fs().SetCurrentFolder(".."));  // the root is as high as it goes
  EXPECT_EQ(fs().CurrentFolder(), "C:\\");
}

TEST_P(FileSystemContract, LetterCase) {
  ASSERT_TRUE(fs().CreateFolder(At("Mixed Case")));
  Put(At("MIXED CASE\\ReadMe.Txt"), "r");
  EXPECT_EQ(Get(At("mixed case\\README.TXT")), "r");
  Put(At("mixed case\\readme.txt"), "R");  // replaces the same file
  EXPECT_EQ(List(At("Mixed Case\\*.*"), 0), std::vector<std::string>{"ReadMe.Txt"});
  EXPECT_EQ(Get(At("Mixed Case\\ReadMe.Txt")), "R");
  EXPECT_TRUE(fs().FolderExists(At("MiXeD cAsE")));
}

TEST_P(FileSystemContract, NonAsciiNames) {
  const std::string name = "Caf\xE9 \x80 \xC6sop";
  Put(At(name), "euro");
  EXPECT_EQ(Get(At("CAF\xC9 \x80 \xE6SOP")), "euro");
  EXPECT_EQ(List(At("*"), 0), std::vector<std::string>{name});
}

TEST_P(FileSystemContract, FindFirst) {
  Put(At("a.txt"), "12345");
  Put(At("B.TXT"), "");
  Put(At("readme"), "");
  ASSERT_TRUE(fs().CreateFolder(At("sub")));
  FindData data;
  std::unique_ptr<FindHandle> h = fs().FindFirst(At("a.*"), kAttrAnyFile, &data);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(data.name, "a.txt");
  EXPECT_EQ(data.size, 5);
  EXPECT_EQ(data.attributes & kAttrDirectory, 0u);
  EXPECT_FALSE(h->Next(&data));

  const std::vector<std::string> all = List(At("*.*"), kAttrAnyFile);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()),
            (std::set<std::string>{".", "..", "a.txt", "B.TXT", "readme", "sub"}));
  const std::vector<std::string> files = List(At("*.*"), 0);
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()),
            (std::set<std::string>{"a.txt", "B.TXT", "readme"}));
  EXPECT_EQ(List(At("*.TxT"), 0).size(), 2u);
  EXPECT_EQ(List(At("?.txt"), 0).size(), 2u);
  EXPECT_EQ(List(At("su?"), kAttrDirectory), std::vector<std::string>{"sub"});
  EXPECT_EQ(List(At("su?"), 0), std::vector<std::string>{});
  ASSERT_NE(fs().FindFirst(At("sub"), kAttrDirectory, &data), nullptr);
  EXPECT_EQ(data.attributes & kAttrDirectory, kAttrDirectory);

  EXPECT_EQ(fs().FindFirst(At("*.none"), kAttrAnyFile, &data), nullptr);
  EXPECT_EQ(fs().FindFirst(At("none\\*.*"), kAttrAnyFile, &data), nullptr);
  EXPECT_EQ(fs().FindFirst(At("a.txt\\*.*"), kAttrAnyFile, &data), nullptr);
  EXPECT_EQ(fs().FindFirst(At("a|*"), kAttrAnyFile, &data), nullptr);
}

TEST_P(FileSystemContract, FindFirstInTheCurrentFolder) {
  Put(At("only.txt"), "");
  ASSERT_TRUE(fs().SetCurrentFolder(root_));
  EXPECT_EQ(List("*.txt", 0), std::vector<std::string>{"only.txt"});
  EXPECT_EQ(List("C:*.txt", 0), std::vector<std::string>{"only.txt"});
}

TEST_P(FileSystemContract, ShareModes) {
  Put(At("f"), "data");
  const std::string f = At("f");
  const std::string kBusy =
      "The process cannot access the file because it is being used by another process.";
  {
    // Two readers that deny writing live together; a writer cannot join.
    std::unique_ptr<File> r1 = fs().OpenFile(f, ShareMode::kDenyWrite);
    std::unique_ptr<File> r2 = fs().OpenFile(f, ShareMode::kDenyWrite);
    EXPECT_EQ(Raised([&] { fs().OpenFileReadWrite(f, ShareMode::kDenyNone); }),
              "Cannot open file \"" + f + "\". " + kBusy);
    EXPECT_EQ(Raised([&] { fs().CreateFile(f); }), "Cannot create file \"" + f + "\". " + kBusy);
    EXPECT_FALSE(fs().DeleteFile(f));
    EXPECT_EQ(ReadAll(*r1), "data");  // the refused create truncated nothing
  }
  {
    // A writer that shares everything: readers may come, but not ones that
    // deny writing.
    std::unique_ptr<File> w = fs().OpenFileReadWrite(f, ShareMode::kDenyNone);
    EXPECT_NE(fs().OpenFile(f, ShareMode::kDenyNone), nullptr);
    EXPECT_FALSE(Raised([&] { fs().OpenFile(f, ShareMode::kDenyWrite); }).empty());
  }
  {
    std::unique_ptr<File> x = fs().OpenFile(f, ShareMode::kExclusive);
    EXPECT_FALSE(Raised([&] { fs().OpenFile(f, ShareMode::kDenyNone); }).empty());
  }
  {
    std::unique_ptr<File> created = fs().CreateFile(At("new"));
    EXPECT_FALSE(Raised([&] { fs().OpenFile(At("new"), ShareMode::kDenyNone); }).empty());
  }
  // Everything is closed again.
  EXPECT_TRUE(fs().DeleteFile(f));
}

TEST_P(FileSystemContract, SystemFolders) {
  const std::string temp = fs().TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(fs().FolderExists(temp));
  EXPECT_EQ(fs().WindowsFolder(), "C:\\windows");
  EXPECT_EQ(fs().SystemFolder(), "C:\\windows\\system32");
  EXPECT_TRUE(fs().FolderExists(fs().SystemFolder()));
}

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_TESTING_FILE_SYSTEM_CONTRACT_H_
