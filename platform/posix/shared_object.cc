#include "platform/posix/shared_object.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/exception.h"

namespace platform {
namespace posix {
namespace {

// Owns a descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void Keep() { fd_ = -1; }

 private:
  int fd_;
};

// The resource's bytes written into an open descriptor; only Write is
// asked for.
class DescriptorFile : public File {
 public:
  explicit DescriptorFile(int fd) : fd_(fd) {}
  size_t Read(void*, size_t) override { return 0; }
  void Write(const void* buffer, size_t n) override {
    written_ += static_cast<int64_t>(n);
    const char* p = static_cast<const char*>(buffer);
    while (n > 0) {
      const ssize_t done = ::write(fd_, p, n);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) throw Exception(std::string("Cannot write the module: ") + std::strerror(errno));
      p += done;
      n -= static_cast<size_t>(done);
    }
  }
  void Seek(int64_t) override {}
  int64_t Position() override { return written_; }
  int64_t Size() override { return written_; }
  void Sync() override {}

 private:
  int fd_;
  int64_t written_ = 0;
};

// The loader maps an object's segments without asking whether the file
// holds them; a page past the end would end the process with SIGBUS when
// touched. An object cut short is refused here instead.
void CheckSegmentsFit(int fd) {
  struct stat st;
  Elf64_Ehdr header;
  if (::fstat(fd, &st) != 0 || ::pread(fd, &header, sizeof header, 0) != sizeof header ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    throw Exception("The module is no 64-bit shared object.");
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    const uint64_t at = header.e_phoff + uint64_t(i) * sizeof segment;
    if (header.e_phentsize != sizeof segment || at + sizeof segment > size ||
        ::pread(fd, &segment, sizeof segment, static_cast<off_t>(at)) != sizeof segment ||
        segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
      throw Exception("The module is damaged: it is cut short.");
  }
}

std::string LoaderError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown reason";
}

// Loads through an anonymous memory file. Returns null, with the loader's
// reason in `why`, when the loader failed on the file itself (it cannot be
// reached or mapped), so that another route may be tried; raises when the
// object was read and refused.
void* LoadFromMemory(Resource& resource, std::string* why) {
  Descriptor fd(memfd_create("setup-module", MFD_CLOEXEC));
  if (fd.get() < 0) {
    *why = std::string("memfd_create: ") + std::strerror(errno);
    return nullptr;
  }
  DescriptorFile file(fd.get());
  resource.WriteTo(file);
  CheckSegmentsFit(fd.get());
  const std::string path = "/proc/self/fd/" + std::to_string(fd.get());
  if (::access(path.c_str(), R_OK) != 0) {
    *why = path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    // The loader knows the object by this name: were the number used
    // again, a later load under the same name would be given this object.
    fd.Keep();
    return handle;
  }
  const std::string error = LoaderError();
  // A missing library or a damaged object is named by the loader; only a
  // failure that names our own file says the route itself is closed.
  if (error.compare(0, path.size() + 1, path + ":") != 0) throw Exception(error);
  *why = error;
  return nullptr;
}

// Where memory files cannot be loaded: a file in a folder made for it that
// only we may enter, loaded by its full path there, so that nobody else can
// put another object at that name; file and folder go once it is loaded.
void* LoadFromTemporaryFile(Resource& resource) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                       "/setup-module-XXXXXX";
  if (::mkdtemp(&folder[0]) == nullptr)
    throw Exception("Cannot create " + folder + ": " + std::strerror(errno));
  const std::string path = folder + "/module.so";
  const auto remove = [&] {
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
  };
  void* handle = nullptr;
  std::string error;
  try {
    Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (fd.get() < 0) throw Exception("Cannot create " + path + ": " + std::strerror(errno));
    DescriptorFile file(fd.get());
    resource.WriteTo(file);
    CheckSegmentsFit(fd.get());
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) error = LoaderError();
  } catch (...) {
    remove();
    throw;
  }
  remove();
  if (handle == nullptr) throw Exception(error);
  return handle;
}

}  // namespace

SharedObject::SharedObject(Resource& resource) {
  std::string why;
  handle_ = LoadFromMemory(resource, &why);
  if (handle_ != nullptr) return;
  try {
    handle_ = LoadFromTemporaryFile(resource);
  } catch (const Exception& e) {
    throw Exception(why + "; " + e.Message());
  }
}

void* SharedObject::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace posix
}  // namespace platform
