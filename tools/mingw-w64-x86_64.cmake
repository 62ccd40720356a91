# Cross-building the show for 64-bit Windows with Debian's mingw-w64.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64-x86_64.cmake \
#         -DINVITE_WINDOWS_DEPS=<prefix holding the cross-built SDL2 and libpng>
#
# tools/build-windows.sh does all of it. The -posix compilers are named
# outright: the -win32 ones have no std::thread or std::mutex, and installing
# them may switch the unnamed x86_64-w64-mingw32-g++ over to them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the cross prefix and the mingw tree only,
# programs from the build machine.
# INVITE_WINDOWS_DEPS: the prefix holding the cross-built SDL2 and libpng.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
if(INVITE_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${INVITE_WINDOWS_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES INVITE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The build machine's pkg-config would hand its own libraries to the cross
# build (libopenmpt, for one).
set(ENV{PKG_CONFIG_LIBDIR} "${INVITE_WINDOWS_DEPS}/lib/pkgconfig")

# Prefer static archives (zlib ships both) and link the C and C++ runtimes
# in, so that the .exe needs no DLL that Windows does not have.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# (zlib's import library is libz.dll.a, which ".a" would also match.)
set(ZLIB_LIBRARY /usr/${MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "zlib, static")
set(ZLIB_LIBRARY_RELEASE /usr/${MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "zlib, static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under wine, each run with a prefix of the build's own
# (see tools/wine-run.sh) rather than one in the user's home.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
