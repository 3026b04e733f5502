# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads), against the static Qt
# and ISA-L that scripts/build-windows.sh builds into its cache. Give their prefixes as
# -DQUORVEL_WINDOWS_QT=... and -DQUORVEL_WINDOWS_ISAL=...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The checks CMake compiles read this file again and need the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_WINDOWS_QT QUORVEL_WINDOWS_ISAL)
set(CMAKE_FIND_ROOT_PATH ${QUORVEL_WINDOWS_QT} ${QUORVEL_WINDOWS_ISAL} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config finds the Windows ISA-L, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${QUORVEL_WINDOWS_ISAL}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
