# Cross build for Windows x64 with Debian's mingw-w64 (the posix thread model, which std::thread,
# std::mutex and std::condition_variable need). The C and C++ runtimes and winpthread are linked
# statically, so the programs run under Wine or on Windows without DLLs copied beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TESK_MINGW_TRIPLET}-windres)

# Only the mingw sysroot is searched for libraries and headers; programs (the build's own tools)
# come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TESK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Windows 10 and later: the calls the OS layer makes (LCMapStringEx, ProcessPrng's fallback
# BCryptGenRandom, GetCurrentPackageFullName) are declared for that version.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00 -DUNICODE -D_UNICODE")

# Test programs and programs the build runs go through Wine.
find_program(TESK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESK_WINE})
endif()
