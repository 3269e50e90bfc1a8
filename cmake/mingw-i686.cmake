# Cross build of the 32-bit Windows program, the one that ships, with
# MinGW-w64 (Debian packages g++-mingw-w64-i686 and libz-mingw-w64-dev):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SETUP_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
