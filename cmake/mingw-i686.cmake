# Cross build of the 32-bit Windows program with MinGW-w64 (Debian packages
# g++-mingw-w64-i686 and libz-mingw-w64-dev):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SETUP_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${SETUP_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SETUP_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${SETUP_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SETUP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# setup.exe is one file: the C and C++ runtimes and zlib are linked in.
# (Programs made with add_executable(... WIN32 ...) get -mwindows, the GUI
# subsystem, from CMake itself.)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
