/*
 * Picks the front end for a session by trying the Qt module first and falling back to the
 * terminal. The display variables decide whether the attempt is made at all, so without one the
 * resource is not even looked up. OpenModule reports each failed check by throwing, and a single
 * handler turns the reason into the note before control falls through to the terminal.
 */
#include "frontend/qt_module/session_front_end.h"

#include <cstdlib>
#include <string>

#include "frontend/qt_module/module_front_end.h"
#include "frontend/terminal/terminal_front_end.h"
#include "platform/exception.h"
#include "platform/posix/shared_object.h"

namespace frontend::qt_module {

namespace {

// An empty value counts as unset, so DISPLAY="" gives the same answer as no DISPLAY.
bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool DisplayNamed() {
  return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") ||
         EnvironmentSet("WAYLAND_DISPLAY");
}

// Loads and opens the module; raises platform::Exception with the reason
// when it cannot.
std::unique_ptr<FrontEnd> OpenModule(platform::Resources& resources, int argc, char** argv) {
  std::unique_ptr<platform::Resource> resource =
      resources.Find(kModuleResourceName, kModuleResourceType);
  if (!resource) throw platform::Exception("this setup file carries no Qt front end");
  const platform::posix::SharedObject object(*resource);
  auto entry = reinterpret_cast<SetupQtModuleEntry>(object.Symbol(SETUP_QT_MODULE_ENTRY));
  if (entry == nullptr) throw platform::Exception("the Qt front end module has no entry point");
  const SetupQtModule* module = entry();
  // The version is compared before the table is handed on, because a table of another version may
  // be laid out differently.
  if (module == nullptr || module->abi_version != SETUP_QT_MODULE_ABI_VERSION)
    throw platform::Exception("the Qt front end module was built for another version of setup");
  return std::make_unique<ModuleFrontEnd>(*module, argc, argv);
}

}  // namespace

std::unique_ptr<FrontEnd> SessionFrontEnd(platform::Resources& resources, int argc, char** argv,
                                          std::ostream& notes) {
  if (DisplayNamed()) {
    try {
      return OpenModule(resources, argc, argv);
    } catch (const platform::Exception& e) {
      notes << "setup: cannot show windows (" << e.Message() << "); continuing in the terminal."
            << std::endl;
    }
  }
  return terminal::TerminalFrontEnd::ForStandardStreams();
}

}  // namespace frontend::qt_module
