#include "platform/registry_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SplitRegistryPath, Table) {
  const RootKey M = RootKey::kLocalMachine, U = RootKey::kCurrentUser;
  struct Case {
    RootKey root;
    // The literals double each backslash: "A\\\\B" is A, two backslashes and B, so its middle
    // component is empty and the split fails.
    const char* path;
    bool wow64;
    bool ok;
    std::vector<std::string> parts;
  } cases[] = {
      {M, "A\\B", false, true, {"A", "B"}},
      {M, "\\A\\B\\", false, true, {"A", "B"}},
      {M, "", false, true, {}},
      {M, "\\", false, true, {}},
      {M, "A\\\\B", false, false, {}},
      {M, "A\\\\", false, false, {}},
      {M, "Software\\V", true, true, {"Software", "Wow6432Node", "V"}},
      {M, "SOFTWARE", true, true, {"SOFTWARE", "Wow6432Node"}},
      {M, "software\\wow6432node\\V", true, true, {"software", "wow6432node", "V"}},
      {M, "System\\X", true, true, {"System", "X"}},
      {M, "Software\\V", false, true, {"Software", "V"}},
      {U, "Software\\V", true, true, {"Software", "V"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> parts;
    EXPECT_EQ(SplitRegistryPath(c.root, c.path, c.wow64, &parts), c.ok) << c.path;
    // A rejected path can leave "A" behind in `parts`, so the components are compared on success
    // alone.
    if (c.ok) {
      EXPECT_EQ(parts, c.parts) << c.path;
    }
  }
}

TEST(Wow64StandIn, OnlyTheProgramFilesFoldersOfTheVersionKey) {
  // The mixed letter case makes the rows built on this key test that its components match
  // regardless of case.
  const std::vector<std::string> version = {"SOFTWARE", "wow6432node", "Microsoft", "Windows",
                                            "CurrentVersion"};
  struct Case {
    std::vector<std::string> parts;
    const char* name;
    const char* native_name;  // null: no stand-in
  } cases[] = {
      {version, "ProgramFilesDir", "ProgramFilesDir (x86)"},
      {version, "programfilesdir", "ProgramFilesDir (x86)"},
      {version, "CommonFilesDir", "CommonFilesDir (x86)"},
      {version, "ProgramFilesDir (x86)", nullptr},
      {version, "ProgramFilesPath", nullptr},
      {{"Software", "Microsoft", "Windows", "CurrentVersion"}, "ProgramFilesDir", nullptr},
      {{"Software", "Wow6432Node", "Microsoft", "Windows", "CurrentVersion", "X"},
       "ProgramFilesDir", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> native;
    std::string name;
    EXPECT_EQ(Wow64StandIn(c.parts, c.name, &native, &name), c.native_name != nullptr) << c.name;
    if (c.native_name == nullptr) continue;
    EXPECT_EQ(name, c.native_name);
    // Only the second component is gone; the others keep the caller's spelling, hence "SOFTWARE"
    // in capitals.
    EXPECT_EQ(native,
              (std::vector<std::string>{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"}));
  }
}

}  // namespace
}  // namespace platform
