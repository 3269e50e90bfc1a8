# Cross build of the same program as a 64-bit Windows executable (Debian
# packages g++-mingw-w64-x86-64 and libz-mingw-w64-dev). It exists for Wine on
# hosts that cannot run 32-bit code, where the 32-bit program cannot start;
# it asks the registry for the 32-bit view, so it reads what the 32-bit
# program reads.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SETUP_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
