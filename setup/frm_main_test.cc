/*
 * Runs ShowLicense against a licence file written by each test and a scripted front end that
 * answers from a queue. The tests check the returned answer, the lines that reached the dialog,
 * and that loading errors come before any dialog.
 */
#include "setup/frm_main.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/exception.h"
#include "setup/testing/run_fixture.h"

namespace setup {
namespace testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LicenseTest : public RunFixture {
 protected:
  void Write(const std::string& text) {
    // The temporary file object is destroyed at the end of this statement, before ShowLicense
    // opens the path.
    files.CreateFile(kPath)->Write(text.data(), text.size());
  }
  const std::string kPath = "C:\\License.txt";
};

TEST_F(LicenseTest, ShowsTheFileLineByLineAndOnlyAcceptReturnsTrue) {
  // Covers CR LF, a lone CR, a lone LF and a last line without an end. The space after \xA3 also
  // stops the hex escape from taking in the 5.
  Write("First\r\nsecond\rthird\nlast \xA3 5");
  const std::pair<int, bool> answers[] = {
      {frontend::kIdOk, true}, {frontend::kIdCancel, false}, {frontend::kIdFailed, false}};
  for (const auto& [result, accepted] : answers) {
    frontend::scripted::ScriptedFrontEnd front_end;
    front_end.QueueLicenseResult(result);
    EXPECT_EQ(accepted, ShowLicense(files, front_end, kPath, "Caption"));
    EXPECT_THAT(front_end.LicenseLines(), ElementsAre("First", "second", "third", "last \xA3 5"));
  }
}

TEST_F(LicenseTest, EmptyFileGivesEmptyBoxThatCanBeAccepted) {
  Write("");
  ui.QueueLicenseResult(frontend::kIdOk);
  EXPECT_TRUE(ShowLicense(files, ui, kPath, "Caption"));
  EXPECT_THAT(ui.LicenseLines(), IsEmpty());
}

// The box holds kMemoCapacity bytes of text, each line counted with its
// CR LF; one byte more fails in the loading step, before anything is shown.
TEST_F(LicenseTest, TextBeyondCapacityFailsBeforeTheDialog) {
  // 65535 - 2 = 65533 characters, which with their CR LF fill the box exactly.
  const size_t fits = TfrmLicense::kMemoCapacity - 2;
  Write(std::string(fits, 'a'));
  ui.QueueLicenseResult(frontend::kIdOk);
  EXPECT_TRUE(ShowLicense(files, ui, kPath, "Caption"));

  // Two lines of 65533 / 2 = 32766 characters count 2 * (32766 + 2) = 65536, one over.
  Write(std::string(fits / 2, 'a') + "\n" + std::string(fits / 2, 'b'));
  try {
    ShowLicense(files, ui, kPath, "Caption");
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& error) {
    EXPECT_EQ("Text exceeds memo capacity", error.Message());
  }
  // The one entry comes from the first call.
  EXPECT_EQ(1, std::count_if(ui.Log().begin(), ui.Log().end(), [](const std::string& line) {
              return line.rfind("ShowLicenseDialog", 0) == 0;
            }));
}

TEST_F(LicenseTest, MissingFileRaises) {
  EXPECT_THROW(ShowLicense(files, ui, "C:\\none.txt", "Caption"), platform::Exception);
  EXPECT_TRUE(ui.LicenseLines().empty());
}

}  // namespace
}  // namespace testing
}  // namespace setup
