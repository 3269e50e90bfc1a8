#include "setup/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/testing/temp_prefix.h"
#include "setup/testing/ide_fixture.h"

namespace setup {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, Table) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},                                   // no line end at the end
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\rthree\r\nfour", {"one", "two", "three", "four"}},
      {"\r\n", {""}},
      {"\n\r", {"", ""}},                                 // LF then a lone CR: two ends
      {"a\r\r\nb", {"a", "", "b"}},                       // CR, then CR LF
      {"a\n\n\nb\n", {"a", "", "", "b"}},
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},     // a NUL ends the text
      {std::string("\0abc", 4), {}},
      {"caf\xE9\x80\xFF", {"caf\xE9\x80\xFF"}},           // 8-bit bytes kept as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << c.text;
  }
}

TEST(JoinLines, EveryLineEndsWithCrLf) {
  EXPECT_EQ(JoinLines({}), "");
  EXPECT_EQ(JoinLines({""}), "\r\n");
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// Files in a folder of a fresh prefix.
class TextFileTest : public ::testing::Test {
 protected:
  TextFileTest() { files().CreateFolder(kFolder); }

  platform::FileSystem& files() { return prefix_.files(); }
  std::string HostPath(const std::string& path) { return prefix_.HostPath(path); }

  std::vector<std::string> Listing() { return testing::FolderNames(files(), kFolder); }

  static constexpr const char* kFolder = "C:\\Help";
  static constexpr const char* kFile = "C:\\Help\\Book.ohl";

 private:
  platform::testing::TempPrefix prefix_;
};

TEST_F(TextFileTest, LoadsAcrossReadChunksByteForByte) {
  // Longer than one read, with a CR LF split across the chunk boundary.
  std::string text(8191, 'x');
  text += "\r\n\xE9\x81\nlast";
  testing::WriteWholeFile(files(), kFile, text);
  EXPECT_EQ(LoadTextFile(files(), kFile, platform::ShareMode::kDenyWrite),
            (Lines{std::string(8191, 'x'), "\xE9\x81", "last"}));
  testing::WriteWholeFile(files(), kFile, "");
  EXPECT_EQ(LoadTextFile(files(), kFile, platform::ShareMode::kDenyWrite), Lines{});
}

TEST_F(TextFileTest, LoadFailsForMissingFileAndHonoursShareMode) {
  EXPECT_THROW(LoadTextFile(files(), kFile, platform::ShareMode::kDenyWrite),
               platform::Exception);

  testing::WriteWholeFile(files(), kFile, "a\r\n");
  std::unique_ptr<platform::File> writer =
      files().OpenFileReadWrite(kFile, platform::ShareMode::kDenyNone);
  // Denying write access to others cannot be granted while someone writes.
  EXPECT_THROW(LoadTextFile(files(), kFile, platform::ShareMode::kDenyWrite),
               platform::Exception);
  EXPECT_EQ(LoadTextFile(files(), kFile, platform::ShareMode::kDenyNone), Lines{"a"});
}

TEST_F(TextFileTest, ReplaceWritesExactlyTheLinesAndNothingElse) {
  testing::WriteWholeFile(files(), kFile, "a much longer old text\nthat must not survive\n");
  // A link planted beside the file, under the name a new file of ours
  // could be expected to take: never written through, never removed.
  const std::string victim = HostPath("C:\\victim.txt");
  testing::WriteWholeFile(files(), "C:\\victim.txt", "precious");
  ASSERT_EQ(symlink(victim.c_str(), (HostPath(kFile) + ".~new").c_str()), 0);

  ReplaceTextFile(files(), kFile, {"one", "", "tw\xF6"});

  EXPECT_EQ(testing::ReadWholeFile(files(), kFile), "one\r\n\r\ntw\xF6\r\n");
  EXPECT_EQ(Listing(), (Lines{"Book.ohl", "Book.ohl.~new"}));
  EXPECT_EQ(testing::ReadWholeFile(files(), "C:\\victim.txt"), "precious");

  ReplaceTextFile(files(), kFile, {});
  EXPECT_EQ(testing::ReadWholeFile(files(), kFile), "");
}

TEST_F(TextFileTest, RefusedReplaceKeepsTheOldFile) {
  const std::string old = "old\n";
  struct Case {
    const char* name;
    std::function<void()> prepare, undo;
  };
  std::unique_ptr<platform::File> holder;
  const std::string host = HostPath(kFile);
  const Case cases[] = {
      {"read-only", [&] { chmod(host.c_str(), 0444); }, [&] { chmod(host.c_str(), 0644); }},
      {"open elsewhere",
       [&] { holder = files().OpenFile(kFile, platform::ShareMode::kDenyNone); },
       [&] { holder.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteWholeFile(files(), kFile, old);
    c.prepare();
    EXPECT_THROW(ReplaceTextFile(files(), kFile, {"new"}), platform::Exception);
    c.undo();
    EXPECT_EQ(testing::ReadWholeFile(files(), kFile), old);
    EXPECT_EQ(Listing(), Lines{"Book.ohl"});
  }
}

}  // namespace
}  // namespace setup
