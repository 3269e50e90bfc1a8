#ifndef SETUP_FRM_MAIN_H_
#define SETUP_FRM_MAIN_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend.h"
#include "platform/file_system.h"

namespace setup {

// The licence dialog: the licence text in a read-only box with Accept and
// Decline. The front end draws it; this holds its content.
class TfrmLicense {
 public:
  // The most the text box holds, in bytes of its text (each line followed by
  // CR LF). 64 KB less one is what a multi-line edit box of the oldest
  // 32-bit Windows the program runs on can take; a licence that fits there
  // fits every front end, and a longer one is no text to read in a dialog.
  static constexpr size_t kMemoCapacity = 65535;

  TfrmLicense(frontend::FrontEnd& front_end, std::string caption)
      : Caption(std::move(caption)), front_end_(front_end) {}

  // Replaces the text box's content with the lines of the text file at
  // `path`. Raises when the file cannot be read, or "Text exceeds memo
  // capacity" when it is larger than the box holds.
  void LoadMemo(platform::FileSystem& files, const std::string& path);
  // Shows the dialog modally: 1 for Accept, 2 for any other way out.
  int ShowModal();

  const std::string Caption;
  std::vector<std::string> Memo1{"Memo1"};

 private:
  frontend::FrontEnd& front_end_;
};

// Shows the licence at `path` in a window captioned `caption` and returns
// whether the user accepted it. Errors in loading or showing pass on to the
// caller.
bool ShowLicense(platform::FileSystem& files, frontend::FrontEnd& front_end,
                 const std::string& path, const std::string& caption);

}  // namespace setup

#endif  // SETUP_FRM_MAIN_H_
