# Shared by the scripts: say what is happening, install missing Debian packages.
# shellcheck shell=bash

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

# Installs the Debian packages that are not installed yet (with sudo when not root).
need_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# What building the Windows program needs.
# googletest: the win64 preset builds the Win32 tests from its sources.
BUILD_PACKAGES=(cmake ninja-build g++ g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 googletest)
# What building the Linux program (Qt 6, X11), testing it under Xvfb with a real window manager
# and packing its .deb need.
LINUX_GUI_PACKAGES=(cmake ninja-build g++ googletest libgtest-dev qt6-base-dev libx11-dev libxtst-dev
    xvfb openbox x11-utils x11-xserver-utils xclip fonts-wqy-microhei dpkg-dev desktop-file-utils)
# What running it under Wine in a (virtual) display needs.
WINE_PACKAGES=(wine wine64 xvfb xauth x11-utils xdotool xclip imagemagick fonts-wqy-microhei python3)

# What the Linux program's end-to-end tests need: a virtual display with a real window manager,
# X tools for keys, pointer, clipboard and screenshots, Tk for the stand-in game, Qt for the probe.
LINUX_E2E_PACKAGES=(xvfb xauth openbox x11-utils x11-xserver-utils xdotool xclip imagemagick
    fonts-wqy-microhei python3 python3-tk libxtst6 cmake ninja-build g++ qt6-base-dev)

# The environment our Wine runs in: a private prefix, quiet, the Chinese ANSI code page (936).
wine_env() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
}

# Wine takes its ANSI code page from LC_ALL; generating the locale also keeps the shell quiet.
ensure_chinese_locale() {
    locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$' && return 0
    need_packages locales
    say "Generating the zh_CN.UTF-8 locale"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}
