#ifndef SETUP_DISK_FAULTS_TEST_UTIL_H_
#define SETUP_DISK_FAULTS_TEST_UTIL_H_

// Test helper: a file system whose writing fails at a chosen step. Header-only
// on purpose: every .cc in setup/ joins the program's library.

#include <memory>
#include <string>
#include <utility>

#include "platform/exception.h"
#include "platform/testing/forwarding_file_system.h"

namespace setup {
namespace testing {

// Fails the `occurrence`-th creation of a file, write, sync or rename (each
// counted on its own) the way a full disk or a refusing file system does;
// everything else reaches the real file system. A failing write lets half its
// bytes through first.
class FailingFileSystem : public platform::testing::ForwardingFileSystem {
 public:
  enum class Step { kCreate, kWrite, kSync, kRename };

  FailingFileSystem(platform::FileSystem& target, Step step, int occurrence = 1)
      : ForwardingFileSystem(target), step_(step), left_(occurrence) {}

  std::unique_ptr<platform::File> CreateFile(const std::string& path) override {
    if (Hit(Step::kCreate)) throw platform::Exception("Cannot create file \"" + path + "\".");
    return std::make_unique<File>(target().CreateFile(path), this);
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return !Hit(Step::kRename) && target().RenameFile(from, to);
  }

  // Whether the chosen step has been reached (and failed).
  bool failed() const { return left_ == 0; }

 private:
  class File : public platform::testing::ForwardingFile {
   public:
    File(std::unique_ptr<platform::File> target, FailingFileSystem* owner)
        : ForwardingFile(std::move(target)), owner_(owner) {}
    void Write(const void* buffer, size_t n) override {
      if (!owner_->Hit(Step::kWrite)) return ForwardingFile::Write(buffer, n);
      ForwardingFile::Write(buffer, n / 2);
      throw platform::Exception("There is not enough space on the disk.");
    }
    void Sync() override {
      if (owner_->Hit(Step::kSync)) throw platform::Exception("There is not enough space on the disk.");
      ForwardingFile::Sync();
    }

   private:
    FailingFileSystem* owner_;
  };

  // Counts a step; true exactly when it is the one that must fail.
  bool Hit(Step step) { return step == step_ && left_ > 0 && --left_ == 0; }

  Step step_;
  int left_;
};

}  // namespace testing
}  // namespace setup

#endif  // SETUP_DISK_FAULTS_TEST_UTIL_H_
