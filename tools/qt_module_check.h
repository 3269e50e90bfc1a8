#ifndef TOOLS_QT_MODULE_CHECK_H_
#define TOOLS_QT_MODULE_CHECK_H_

#include <string>

namespace tools {

// Why the file bytes `module` cannot be the Qt front end module of a setup
// whose program is the ELF file bytes `program`; "" when they can. Read from
// the ELF headers alone, never loaded: a shared object of the program's
// class, byte order and machine, every segment and section within the file
// (a cut copy is caught here), exporting the module's entry function
// (`entry`) from its dynamic symbols.
std::string QtModuleProblem(const std::string& module, const std::string& program,
                            const std::string& entry);

}  // namespace tools

#endif  // TOOLS_QT_MODULE_CHECK_H_
