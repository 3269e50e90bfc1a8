/*
 * Loads a licence text, has the front end show it, and reports whether the user accepted.
 */
#include "setup/frm_main.h"

#include "platform/exception.h"
#include "setup/text_file.h"

namespace setup {

void TfrmLicense::LoadMemo(platform::FileSystem& files, const std::string& path) {
  std::vector<std::string> lines = LoadTextFile(files, path, platform::ShareMode::kDenyWrite);
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  // Checked before the assignment, so a text that is too long leaves Memo1 as it was.
  if (size > kMemoCapacity) throw platform::Exception("Text exceeds memo capacity");
  Memo1 = std::move(lines);
}

int TfrmLicense::ShowModal() { return front_end_.ShowLicenseDialog(Caption, Memo1); }

bool ShowLicense(platform::FileSystem& files, frontend::FrontEnd& front_end,
                 const std::string& path, const std::string& caption) {
  TfrmLicense frmLicense(front_end, caption);
  frmLicense.LoadMemo(files, path);
  // Cancel and failure codes both count as not accepted.
  return frmLicense.ShowModal() == frontend::kIdOk;
}

}  // namespace setup
