/*
 * Looks up a resource embedded in the running executable and hands it out as a view over the
 * mapped image, so reads copy straight from memory and nothing is freed.
 */
#include "platform/win32/win32_resources.h"

#include <cstring>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace win32 {
namespace {

// A loaded resource stays mapped with the executable for the whole process.
class Win32Resource : public Resource {
 public:
  Win32Resource(const void* data, DWORD size) : data_(data), size_(size) {}
  int64_t Size() override { return size_; }
  void WriteTo(File& out) override { out.Write(data_, size_); }
  void ReadAt(int64_t offset, void* buffer, size_t n) override {
    // The subtraction comes last, once offset is known to lie within 0 to size_, so it cannot
    // wrap: with size_ 10 and offset 8, n may be 2 but not 3.
    if (offset < 0 || offset > size_ || n > size_ - static_cast<uint64_t>(offset))
      throw Exception("Cannot read past the end of a resource.");
    std::memcpy(buffer, static_cast<const char*>(data_) + offset, n);
  }

 private:
  const void* data_;
  DWORD size_;
};

}  // namespace

std::unique_ptr<Resource> Win32Resources::Find(const std::string& name, const std::string& type) {
  HRSRC info = FindResourceA(nullptr, name.c_str(), type.c_str());
  // Null stands for any failed lookup, so callers must test for it.
  if (!info) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, info);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    throw Exception("Cannot load the resource \"" + name + "\" of type \"" + type + "\". " +
                    SystemMessage(GetLastError()));
  }
  return std::make_unique<Win32Resource>(data, SizeofResource(nullptr, info));
}

}  // namespace win32
}  // namespace platform
