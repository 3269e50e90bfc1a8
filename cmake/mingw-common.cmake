# What both MinGW-w64 toolchains share; each sets SETUP_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)

# Debian's posix-threads flavour: the win32-threads one has no std::mutex,
# which GoogleTest needs for the Wine checks. -static links its thread
# library in too.
set(CMAKE_C_COMPILER ${SETUP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SETUP_MINGW_TRIPLE}-g++-posix)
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
