#ifndef SETUP_PAYLOAD_RESOURCES_H_
#define SETUP_PAYLOAD_RESOURCES_H_

#include <memory>
#include <string>

#include "platform/platform.h"

namespace setup {

// The resources the setup file carries: the payload's files, the setup
// script and the licence text (type "GLOBAL").

// Writes the payload resource of that name and type (letter case aside) to a
// new file at `path`. Raises when there is no such resource (before any file
// is made) or the file cannot be written.
void SaveResourceToFile(platform::Platform& platform, const std::string& name,
                        const std::string& type, const std::string& path);

// One of the setup file's own resources ("Setup", "License"; type "GLOBAL")
// as bytes, read without a file. Raises when there is no such resource,
// saying that the setup file is damaged.
std::string ResourceBytes(platform::Resources& resources, const std::string& name);
// The payload resource `name` as a read-only file, each read going to the
// resource: for a reader that needs part of it. Raises like ResourceBytes.
std::unique_ptr<platform::File> OpenResource(platform::Platform& platform, const std::string& name);

// Writes one of the setup file's own resources to a new file at `path`.
// Raises like ResourceBytes, or when the file cannot be written.
void SaveOwnResource(platform::Platform& platform, const std::string& name,
                     const std::string& path);

// [General] Title of the setup script the payload carries; empty when the
// script cannot be read. Never raises.
std::string CarriedProductTitle(platform::Resources& resources);

}  // namespace setup

#endif  // SETUP_PAYLOAD_RESOURCES_H_
