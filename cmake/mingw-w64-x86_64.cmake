# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads); tests run under Wine
# where it is installed (see the top-level CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# One file each, needing nothing beyond Windows' own DLLs. Linked statically, a program would carry
# every part of the C++ library an object file holds; with a section for each function and datum,
# the linker keeps only what is reached (norvalume.exe: 861,184 bytes become 806,400).
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")
# Built for size: the program waits on the user and the client, not on its code (the scan's loops
# keep -O2, see core/). With the library's float formatter and demangler gone as well, this makes
# norvalume.exe 806,400 bytes become 338,432 (norvalume-status.exe: 726,016 become 275,456).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a Release build")
