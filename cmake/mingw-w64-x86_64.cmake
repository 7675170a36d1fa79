# CMake toolchain for 64-bit Windows programs built with Debian's mingw-w64 (the posix-threads compilers).
# VM_WINDOWS_DEPS (from the environment or the cache) names the folder of the Windows libraries the game
# builds against (SDL2, libpng, zlib), which scripts/windows makes; libraries and headers are looked up
# only there and in the compiler's own folder, programs only on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VM_MINGW_TRIPLE}-windres)

if(NOT VM_WINDOWS_DEPS AND DEFINED ENV{VM_WINDOWS_DEPS})
    set(VM_WINDOWS_DEPS $ENV{VM_WINDOWS_DEPS})
endif()
# try_compile reads this file again in a project of its own: it must see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VM_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${VM_MINGW_TRIPLE} ${VM_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs carry the compiler's runtime (libstdc++, libgcc, winpthread) inside: no DLL of the compiler
# to ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# pkg-config reads the Windows libraries' files, never this machine's.
if(VM_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} ${VM_WINDOWS_DEPS}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# Windows programs built here run under Wine, where it is installed: CTest starts the tests that way,
# through a script that starts a program again when Wine failed to start it at all.
find_program(VM_WINE NAMES wine64 wine)
if(VM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine_start.sh ${VM_WINE})
endif()
