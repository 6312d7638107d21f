# Cross toolchain for the 32-bit Windows libraries: Debian's MinGW-w64 i686
# compilers (g++-mingw-w64-i686-posix: the POSIX thread model, which the
# standard library's threads, mutexes and thread_local need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PAX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PAX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PAX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PAX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the test host (tests/win32) on this Linux machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
