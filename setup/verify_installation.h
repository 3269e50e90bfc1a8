#ifndef SETUP_VERIFY_INSTALLATION_H_
#define SETUP_VERIFY_INSTALLATION_H_

#include <string>
#include <vector>

#include "platform/platform.h"
#include "setup/installation_plan.h"

namespace setup {

// Compares the machine with what the installation makes: every file
// (present, size, CRC), the folders of [Paths], each link and where it
// points, each Help value and each IDE line. Reads only. One line per
// difference; none when all is in place.
std::vector<std::string> FindDifferences(platform::Platform& platform, const InstallationPlan& plan);

}  // namespace setup

#endif  // SETUP_VERIFY_INSTALLATION_H_
