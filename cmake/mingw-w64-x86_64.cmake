# Cross build of the Windows host with Debian's mingw-w64 (posix threads: std::thread works).
# Everything is linked statically, so the programs need no compiler runtime beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Our programs enter at wmain / wWinMain: -municode is added to every executable's link (CMakeLists.txt),
# not to the flags here, so that CMake's compiler check, which has a plain main, still links.
set(VELANTIS_UNICODE_ENTRY TRUE)

# ctest runs the programs (and the test discovery) through Wine.
find_program(VELANTIS_WINE NAMES wine)
if(VELANTIS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELANTIS_WINE}")
endif()
