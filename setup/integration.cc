/*
 * Reads a setup script's licence caption and help settings, with the suite's values as defaults,
 * and turns a version's base name into two file paths. ReadIntegration fills an Integration, whose
 * names HelpPhase and HelpFilesFor then use; an empty name means that version is left out. Folder
 * macros pass through as written, so the caller expands the folder before HelpFilesFor.
 */
#include "setup/integration.h"

#include "platform/codepage.h"
#include "setup/strings.h"

namespace setup {

const char kIntegrationSection[] = "Integration";
const char kSuiteLicenseCaption[] = "Tavra Development License";
const char kSuiteHelpFiles[] = "tavrad3,tavrad4,tavrad5";
const char kSuiteHelpTitle[] = "Tavra Development";
const char kSuiteHelpFolder[] = "[INSTALL]\\Help\\";

bool Integration::HelpPhase() const {
  for (const std::string& name : help_names) {
    if (!name.empty()) return true;
  }
  return false;
}

Integration ReadIntegration(platform::Profile& script) {
  Integration integration;
  integration.license_caption =
      script.ReadString(kIntegrationSection, "LicenseCaption", kSuiteLicenseCaption);
  integration.help_title = script.ReadString(kIntegrationSection, "HelpTitle", kSuiteHelpTitle);
  integration.help_folder = script.ReadString(kIntegrationSection, "HelpFolder", kSuiteHelpFolder);
  const std::string names = script.ReadString(kIntegrationSection, "HelpFiles", kSuiteHelpFiles);
  // Tested before the split, or "none" would become the base name for version 3.
  if (platform::AnsiEqualNoCase(Trimmed(names), "none")) return integration;
  size_t start = 0;
  for (std::string& name : integration.help_names) {
    const size_t comma = names.find(',', start);
    name = Trimmed(names.substr(start, comma == std::string::npos ? std::string::npos
                                                                   : comma - start));
    // The names not reached stay empty: "only3" gives "only3", "", "".
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return integration;
}

HelpFiles HelpFilesFor(const Integration& integration, const std::string& help_folder,
                       uint8_t version_index) {
  // at() throws std::out_of_range for an index above 2.
  const std::string& name = integration.help_names.at(version_index);
  if (name.empty()) return {};
  return {help_folder + name + ".hlp", help_folder + name + ".toc"};
}

}  // namespace setup
