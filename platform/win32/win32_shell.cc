#include "platform/win32/win32_shell.h"

#include <cstdio>
#include <vector>

#include "platform/exception.h"
#include "platform/win32/windows_api.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace platform {
namespace win32 {
namespace {

// Holds one interface reference and releases it on every way out.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* get() const { return p_; }
  void** out() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

class Win32ShellLink : public ShellLink {
 public:
  Win32ShellLink() {
    const HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr,
                                        CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                        object_.out());
    if (FAILED(hr)) throw Exception(SystemMessage(static_cast<DWORD>(hr)));
    if (FAILED(object_.get()->QueryInterface(IID_IShellLinkA, link_.out())) ||
        FAILED(object_.get()->QueryInterface(IID_IPersistFile, file_.out())))
      throw Exception("Interface not supported");
  }

  bool SetDescription(const std::string& text) override {
    return SUCCEEDED(link_.get()->SetDescription(text.c_str()));
  }
  bool SetPath(const std::string& path) override {
    return SUCCEEDED(link_.get()->SetPath(path.c_str()));
  }
  bool SetWorkingDirectory(const std::string& path) override {
    return SUCCEEDED(link_.get()->SetWorkingDirectory(path.c_str()));
  }
  bool SetShowCmd(int show_command) override {
    return SUCCEEDED(link_.get()->SetShowCmd(show_command));
  }

  // The link's file name goes to the shell in UTF-16, converted from the
  // ANSI code page as the program's wide strings are.
  Status Save(const std::string& link_path) override {
    const int n = MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, nullptr, 0);
    if (n <= 0) return Status::Failed(SystemMessage(GetLastError()));
    std::vector<wchar_t> wide(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide.data(), n);
    const HRESULT hr = file_.get()->Save(wide.data(), TRUE);
    if (SUCCEEDED(hr)) return Status();
    // The shell's answer is all it tells: its code, and the system's text
    // for it where there is one.
    char code[16];
    snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return Status::Failed("the shell answered " + std::string(code) + ": " +
                          SystemMessage(static_cast<DWORD>(hr)));
  }

 private:
  ComRef<IUnknown> object_;
  ComRef<IShellLinkA> link_;
  ComRef<IPersistFile> file_;
};

}  // namespace

std::unique_ptr<ShellLink> Win32Shell::CreateShellLink() { return std::make_unique<Win32ShellLink>(); }

}  // namespace win32
}  // namespace platform
