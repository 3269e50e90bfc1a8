/*
 * Copies resources out to a file, into memory or behind an open File, through one lookup that
 * raises when nothing is found. SaveOwnResource and ResourceBytes go through FindOwnResource,
 * which adds the damaged-setup advice to the error; SaveResourceToFile and OpenResource raise the
 * bare message. CarriedProductTitle reads the "Setup" resource as ini text and turns a failure
 * into an empty title.
 */
#include "setup/payload_resources.h"

#include "platform/exception.h"
#include "platform/ini_profile.h"
#include "platform/memory_file.h"
#include "platform/resource_file.h"
#include "setup/strings.h"

namespace setup {

namespace {

const char kPayloadType[] = "GLOBAL";

std::unique_ptr<platform::Resource> FindResource(platform::Resources& resources,
                                                 const std::string& name, const std::string& type) {
  std::unique_ptr<platform::Resource> resource = resources.Find(name, type);
  if (!resource) throw platform::Exception("Resource " + name + " not found.");
  return resource;
}

void WriteResource(platform::Platform& platform, platform::Resource& resource,
                   const std::string& path) {
  std::unique_ptr<platform::File> file = platform.files.CreateFile(path);
  resource.WriteTo(*file);
}

// A resource that every setup file carries: when it is missing or cannot be
// read, the setup file itself is damaged, and the user is told so in words
// that say what to do about it.
std::unique_ptr<platform::Resource> FindOwnResource(platform::Resources& resources,
                                                    const std::string& name) {
  try {
    return FindResource(resources, name, kPayloadType);
  } catch (const std::exception& error) {
    throw platform::Exception(std::string(error.what()) +
                              "\r\rThis setup file is damaged or incomplete. Please get the setup "
                              "file again.");
  }
}

}  // namespace

void SaveOwnResource(platform::Platform& platform, const std::string& name,
                     const std::string& path) {
  // The lookup is an argument, so it finishes before CreateFile runs: a missing resource raises
  // without a file having been created at the path. The temporary resource lives until the write
  // has ended.
  WriteResource(platform, *FindOwnResource(platform.resources, name), path);
}

void SaveResourceToFile(platform::Platform& platform, const std::string& name,
                        const std::string& type, const std::string& path) {
  WriteResource(platform, *FindResource(platform.resources, name, type), path);
}

std::string ResourceBytes(platform::Resources& resources, const std::string& name) {
  platform::MemoryFile file;
  FindOwnResource(resources, name)->WriteTo(file);
  return file.bytes();
}

std::unique_ptr<platform::File> OpenResource(platform::Platform& platform, const std::string& name) {
  return std::make_unique<platform::ResourceFile>(FindResource(platform.resources, name, kPayloadType));
}

std::string CarriedProductTitle(platform::Resources& resources) {
  try {
    return platform::IniProfile(ResourceBytes(resources, "Setup"))
        .ReadString(LoadText(TextId::kGeneral), LoadText(TextId::kTitle), "");
  } catch (const std::exception&) {
    // A failed lookup ends here too, so a program that carries no "Setup" resource gives "", the
    // same answer as the default passed to ReadString.
    return std::string();
  }
}

}  // namespace setup
