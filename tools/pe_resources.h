#ifndef TOOLS_PE_RESOURCES_H_
#define TOOLS_PE_RESOURCES_H_

#include <string>
#include <vector>

#include "platform/posix/resource_block.h"

namespace tools {

// Writes `output`: the Windows program `stub` with `resources` as its
// resource section, so that the loader's resource lookup finds each by its
// type and name exactly as in a program linked with them. The section is
// added after the stub's last one; the headers tied to it are set (the
// section table, the sizes of the image and of its initialised data, the
// resource entry of the data directory) and so is the file checksum when the
// stub carries one. The same stub and resources give the same bytes.
//
// The stub must be a Windows GUI program for x86 (32-bit PE32 or 64-bit
// PE32+) that looks up resources through KERNEL32's FindResourceA, as the
// setup program does; stripped, unsigned and without resources of its own
// (tools/pe_image.h lists the checks of its headers). A resource section
// that a former run attached (the last section, holding only resources of
// the types given now) is replaced, so the output of a run may serve as the
// stub of the next. `output` is replaced only once complete (it may be
// `stub`). Raises platform::Exception naming the file and the reason.
void AttachPeResources(const std::string& stub,
                       const std::vector<platform::posix::ResourceInput>& resources,
                       const std::string& output);

// Raises platform::Exception when AttachPeResources would refuse `stub` as
// no Windows GUI program fit to carry a payload, before anything is packed.
void CheckPeStub(const std::string& stub);

}  // namespace tools

#endif  // TOOLS_PE_RESOURCES_H_
