#!/usr/bin/env bash
# Builds the data server's Debian package, dist/corvanta-scanner_VERSION_amd64.deb: the scanner
# and the odds simulator (built with Debian's hardening flags, stripped), the systemd service,
# its options file /etc/default/corvanta-scanner, the manual pages, and the nginx site as an
# example. The version is the one in CMakeLists.txt's project(); packaging/server/changelog must
# have an entry for it. The dependencies are the library packages the programs link against.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANTA_SERVER_BUILD:-$root/build-server}
dist=$root/dist
src=$root/packaging/server

"$root/scripts/setup.sh"

# Release flags without the tests' sanitizers; the hardening Debian asks of a network service.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS
# The flags are read at the first configure only, so a build folder from other flags is redone.
stamp=$build/corvanta-flags
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$CXXFLAGS $LDFLAGS" ]; then
  rm -rf "$build"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTA_WINDOWS=OFF \
  -DCORVANTA_SANITIZE=OFF >/dev/null
echo "$CXXFLAGS $LDFLAGS" > "$stamp"
cmake --build "$build" -j2 --target corvanta-scanner corvanta-odds-sim

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(sed -n '1s/^corvanta-scanner (\([^)]*\)).*/\1/p' "$src/changelog")
if [ "$changelog_version" != "$version" ]; then
  echo "package-server: packaging/server/changelog's latest entry is $changelog_version, the project is $version: add an entry" >&2
  exit 1
fi

stage=$build/deb/corvanta-scanner
rm -rf "$build/deb"
doc=$stage/usr/share/doc/corvanta-scanner
install -d "$stage/DEBIAN" "$stage/usr/sbin" "$stage/usr/bin" "$stage/etc/default" \
  "$stage/lib/systemd/system" "$stage/usr/share/man/man8" "$stage/usr/share/man/man1" "$doc/examples"

# Stripped as Debian's own packages are: symbols, the compiler's notes and comment.
strip_to() { strip --remove-section=.comment --remove-section=.note --strip-unneeded -o "$2" "$1"; }
strip_to "$build/src/scanner/corvanta-scanner" "$stage/usr/sbin/corvanta-scanner"
strip_to "$build/tools/odds_sim/corvanta-odds-sim" "$stage/usr/bin/corvanta-odds-sim"
chmod 0755 "$stage/usr/sbin/corvanta-scanner" "$stage/usr/bin/corvanta-odds-sim"

install -m 0644 "$src/corvanta-scanner.service" "$stage/lib/systemd/system/"
install -m 0644 "$src/corvanta-scanner.default" "$stage/etc/default/corvanta-scanner"
for page in corvanta-scanner.8:man8 corvanta-odds-sim.1:man1; do
  sed "s/@VERSION@/$version/" "$src/${page%%:*}" | gzip -9n > "$stage/usr/share/man/${page#*:}/${page%%:*}.gz"
done
install -m 0644 "$src/copyright" "$doc/copyright"
gzip -9n < "$src/changelog" > "$doc/changelog.gz"
# The nginx site for the front of the scanner: the configuration files of packaging/nginx (not
# the tests or certificates that may sit beside them).
if [ -d "$root/packaging/nginx" ]; then
  find "$root/packaging/nginx" -maxdepth 1 -type f -name '*.conf' -exec install -m 0644 {} "$doc/examples/" \;
fi
rmdir --ignore-fail-on-non-empty "$doc/examples"
chmod -R u+rwX,go+rX,go-w "$stage"

install -m 0755 "$src/postinst" "$src/prerm" "$src/postrm" "$stage/DEBIAN/"
echo /etc/default/corvanta-scanner > "$stage/DEBIAN/conffiles"

# dpkg-shlibdeps names the packages of the libraries the programs load; it wants a source
# package's control file beside it, which only has to exist.
shlibs=$build/deb/shlibs
mkdir -p "$shlibs/debian"
touch "$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/sbin/corvanta-scanner" \
  "$stage/usr/bin/corvanta-odds-sim" | sed -n 's/^shlibs:Depends=//p')
installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
  "$src/control" > "$stage/DEBIAN/control"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
  xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/conffiles" "$stage/DEBIAN/md5sums"

deb=$dist/corvanta-scanner_${version}_amd64.deb
mkdir -p "$dist"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package-server: ${deb#"$root"/} ($(stat -c %s "$deb") bytes, $installed_size KB installed)"
echo "package-server: Depends: $depends"
