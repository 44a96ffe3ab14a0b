#!/bin/sh
# Installs the Debian packages that building, running and testing need;
# does nothing when they are all present. Of MinGW-w64 only the -posix
# compilers, the ones the build uses (the -win32 ones are 180 MB more).
pkgs="cmake make python3 g++-mingw-w64-x86-64-posix wine wine64 xvfb xdotool imagemagick x11-utils x11-xserver-utils googletest x11-xkb-utils wixl msitools"
missing=""
for p in $pkgs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq || exit 1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null || exit 1
