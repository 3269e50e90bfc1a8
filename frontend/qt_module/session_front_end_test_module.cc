// A Qt front end module built for another version of the boundary, for the
// session test: its table must never be used.
#include "frontend/qt_module/module_abi.h"

extern "C" __attribute__((visibility("default"))) const SetupQtModule* setup_qt_module() {
  static SetupQtModule other_version{};
  other_version.abi_version = SETUP_QT_MODULE_ABI_VERSION + 1;
  return &other_version;
}
