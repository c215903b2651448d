#!/bin/sh
# Checks that what a make target needs is on the machine. Installs what is
# missing with apt-get when run as root; otherwise says what to install.
# Usage: deps.sh <group>...   groups: build, test, fuzz, windows, bench
missing=""
need() { # need <package> <test command...>
  package=$1; shift
  "$@" >/dev/null 2>&1 || missing="$missing $package"
}
have_fuzzer_runtime() {
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a
}
for group in "$@"; do
  case $group in
    build)
      need cmake command -v cmake
      need g++ command -v g++
      need make command -v make
      need libstb-dev test -f /usr/include/stb/stb_image_write.h ;;
    test)
      need libgtest-dev test -f /usr/include/gtest/gtest.h
      need libpng-dev test -f /usr/include/png.h
      need assimp-utils command -v assimp
      need openscenegraph command -v osgconv
      need chromium command -v chromium
      need blender command -v blender ;;
    windows)
      need g++-mingw-w64-x86-64 command -v x86_64-w64-mingw32-g++-posix
      need wine command -v wineboot
      need wine64 test -x /usr/lib/wine/wine64 ;;
    bench)
      need imagemagick command -v convert
      need pngquant command -v pngquant
      need libmeshoptimizer-dev test -f /usr/include/meshoptimizer.h ;;
    fuzz)
      need clang command -v clang++
      need libclang-rt-14-dev have_fuzzer_runtime ;;
  esac
done

[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing:$missing"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing && exit 0
  echo "apt-get could not install:$missing" >&2
  exit 1
fi
echo "Missing packages. Install them with:" >&2
echo "  sudo apt-get install$missing" >&2
exit 1
