#!/usr/bin/env bash
# Builds the display's Debian package, build/guest-screen_<version>_amd64.deb (or in $BUILD_DIR):
# guest-screen and guest-screen-simulator in /usr/bin, the assets in /usr/share/guest-screen, a
# desktop entry and a kiosk autostart example; its Depends line comes from dpkg-shlibdeps.
#   bash scripts/package_deb.sh
#   BUILD_LOCK=FILE bash scripts/package_deb.sh   builds and packs under that lock (a shared machine)
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"

# dpkg-shlibdeps (dpkg-dev) names the libraries the programs link against.
bash scripts/setup.sh dpkg-dev >&2
BUILD_TARGETS="guest-screen guest-screen-simulator" bash scripts/build.sh >&2

lock=()
if [ -n "${BUILD_LOCK:-}" ]; then
  lock=(flock "$BUILD_LOCK" nice)
fi
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")"
package="$build_dir/guest-screen_${version}_$(dpkg --print-architecture).deb"
rm -f "$package"
# Packs what the build above made; cpack itself builds nothing.
"${lock[@]}" cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir" >&2
if [ ! -f "$package" ]; then
  echo "cpack made no $package" >&2
  exit 1
fi
echo "$(du -h "$package" | cut -f1) packed, $(dpkg-deb -f "$package" Installed-Size) KiB installed" >&2
echo "Depends: $(dpkg-deb -f "$package" Depends)" >&2
echo "$package"
