// A shared object for the loader's tests: one exported function, and where
// the loader found the object with the mode of that folder while it was
// loaded (the file and its folder may be gone afterwards). Plain C library
// calls only: the object stays small, as the tests cut it in half.

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>

namespace {

char loaded_from[4096];
unsigned folder_mode = 0;

__attribute__((constructor)) void Loaded() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&Loaded), &info) == 0 || info.dli_fname == nullptr) return;
  strncpy(loaded_from, info.dli_fname, sizeof loaded_from - 1);
  char folder[sizeof loaded_from];
  memcpy(folder, loaded_from, sizeof folder);
  char* slash = strrchr(folder, '/');
  if (slash == nullptr) return;
  *slash = '\0';
  struct stat st;
  if (lstat(folder, &st) == 0) folder_mode = st.st_mode;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int shared_object_test_answer() { return 42; }

extern "C" __attribute__((visibility("default"))) const char* shared_object_test_loaded_from() {
  return loaded_from;
}

extern "C" __attribute__((visibility("default"))) unsigned shared_object_test_folder_mode() {
  return folder_mode;
}
