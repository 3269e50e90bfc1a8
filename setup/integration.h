#ifndef SETUP_INTEGRATION_H_
#define SETUP_INTEGRATION_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/profile.h"

namespace setup {

// The setup script's optional section [Integration]: the texts and help
// files that are the suite's own unless a publisher names theirs. A script
// without the section gets exactly the suite's.
//
//   LicenseCaption=  the licence window's caption
//   HelpFiles=       "none", or three base names for IDE versions 3, 4 and 5
//                    with commas between; each gives <name>.hlp and
//                    <name>.toc in the help folder. An empty name leaves
//                    that version out; no name at all ("none") leaves the
//                    whole help phase out
//   HelpTitle=       the title of the IDE's contents entry (":INDEX title=")
//   HelpFolder=      where the help files lie, with folder macros
extern const char kIntegrationSection[];
extern const char kSuiteLicenseCaption[];
extern const char kSuiteHelpFiles[];
extern const char kSuiteHelpTitle[];
extern const char kSuiteHelpFolder[];

struct Integration {
  std::string license_caption;
  std::string help_title;
  std::string help_folder;                // as written, macros unexpanded
  std::array<std::string, 3> help_names;  // IDE versions 3, 4, 5; "" left out

  // Whether the help phase runs at all: some version has a name.
  bool HelpPhase() const;
};

// The section's keys with their defaults. Blanks around a name are dropped;
// names beyond the third are not read.
Integration ReadIntegration(platform::Profile& script);

// The help and contents files of IDE version index 0 to 2 (major version
// index + 3) in `help_folder` (expanded, with a trailing backslash);
// both empty when that version has no name.
struct HelpFiles {
  std::string help_file, contents_file;
};
HelpFiles HelpFilesFor(const Integration& integration, const std::string& help_folder,
                       uint8_t version_index);

}  // namespace setup

#endif  // SETUP_INTEGRATION_H_
