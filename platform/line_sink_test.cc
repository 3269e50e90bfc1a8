#include "platform/line_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/exception.h"
#include "platform/testing/temp_folder.h"

namespace platform {
namespace {

// The program's names are Windows-1252; a Linux terminal or log reader
// expects UTF-8. "Café\Ünïcødé" with the euro sign, which sits outside
// Latin-1.
const char kAnsiLine[] = "file written: C:\\Caf\xe9\\\xdc" "n\xef" "c\xf8" "d\xe9 \x80";
const char kUtf8Line[] = "file written: C:\\Caf\xc3\xa9\\\xc3\x9c" "n\xc3\xaf" "c\xc3\xb8"
                         "d\xc3\xa9 \xe2\x82\xac\n";

TEST(LineSink, LogFileWritesTheProgramsTextAsUtf8AfterItsTimeStamp) {
  testing::TempFolder folder;
  const std::string path = folder.path() + "/run.log";
  {
    std::unique_ptr<LineSink> log = CreateLogFile(path);
    log->WriteLine(kAnsiLine);
    // Written through at once: readable before the sink is gone.
    const std::string now = testing::ReadHostFile(path);
    ASSERT_EQ(21u + sizeof kUtf8Line - 1, now.size()) << now;
    EXPECT_EQ(kUtf8Line, now.substr(21));
    EXPECT_EQ('Z', now[19]);
  }
}

TEST(LineSink, StreamSinkWritesTheProgramsTextAsUtf8) {
  testing::TempFolder folder;
  const std::string path = folder.path() + "/out";
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, stream);
  StreamSink(stream).WriteLine(kAnsiLine);
  EXPECT_EQ(kUtf8Line, testing::ReadHostFile(path));
  std::fclose(stream);
}

TEST(LineSink, LogFileThatCannotBeMadeSaysWhichAndWhy) {
  testing::TempFolder folder;
  try {
    CreateLogFile(folder.path() + "/missing/run.log");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ("Cannot create log file \"" + folder.path() +
                  "/missing/run.log\". No such file or directory",
              std::string(e.what()));
  }
}

}  // namespace
}  // namespace platform
