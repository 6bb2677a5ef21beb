# Shared by the README's commands: installs what is missing from Debian's packages, then builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

RUN_PACKAGES=(g++ cmake ninja-build binutils-mingw-w64-x86-64 qt6-base-dev qt6-qpa-plugins libssl-dev shared-mime-info xdg-utils)
# The X11 clipboard read with a deadline of its own.
RUN_PACKAGES+=(libxcb1-dev)
# GnuPG's gpg, which checks the OpenPGP signatures of lists.
RUN_PACKAGES+=(gpg)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool xclip x11-utils imagemagick gzip openbox wmctrl)
# The session bus launcher, so that the end-to-end run sees whether the toolkit would start a daemon.
TEST_PACKAGES+=(dbus-x11)
# The agent with which the tests' OpenPGP keys are made and used to sign.
TEST_PACKAGES+=(gpg-agent)
# The Clang build, the .deb (dpkg-shlibdeps, dpkg-buildflags) and its check, the validators of the
# desktop files, the XDND client, and GLib's launcher and bindings for the file-manager entries.
TEST_PACKAGES+=(clang dpkg-dev lintian desktop-file-utils appstream python3-xlib libglib2.0-bin python3-gi)
# The benchmarks' peers and the end-to-end run's window-manager ping.
TEST_PACKAGES+=(rhash hyperfine openssl time python3 python3-xlib)
# The accessibility bus and a screen reader's view of it, for the end-to-end run.
TEST_PACKAGES+=(at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-daemon dbus-bin)
# The screen reader that the end-to-end run listens to (its debug log says what it would speak).
TEST_PACKAGES+=(orca)
# The file system of our own that hangs or fails (FUSE), and its unmount tool.
TEST_PACKAGES+=(libfuse3-dev fuse3 pkg-config)

# Installs the named Debian packages that are not installed yet.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build DIR [cmake options...]: configures DIR with the options (again, so that changed options
# take effect in a build folder that exists), then builds everything in it.
build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    ninja -C "$dir" -j "$JOBS"
}

# The Windows build (MinGW-w64 and windres) and its end-to-end run under Wine: Debian's wine32 is
# of the i386 architecture (ensure_i386 adds it), wine64 runs the x86_64 program, and wine is the
# launcher that picks one of them by the program file. The table of cases uses python3, the check
# of the portable zips unzip. NSIS's makensis makes the installers.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64 nsis)
WINE_PACKAGES=(wine wine64 wine32:i386 python3 unzip)

# Lets dpkg install i386 packages (wine32), once.
ensure_i386() {
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    echo "Adding the i386 architecture for the 32-bit Wine"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" dpkg --add-architecture i386
    "${sudo[@]}" apt-get update -qq
}
