#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and then either starts the program
# or runs every test.
#   scripts/build.sh run    build the program and start it
#   scripts/build.sh test   build the program, the tests and benchmarks, and run the tests
set -euo pipefail

mode=${1:-}
case "$mode" in
    run|test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source
    libcurl4-openssl-dev libsodium-dev libexpat1-dev
    ca-certificates # the system's certificate authorities, which every https request trusts
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libpng-dev libjpeg-dev zlib1g-dev
    xdg-utils
)
if [ "$mode" = test ]; then
    packages+=(
        libgtest-dev
        xvfb openbox xdotool wmctrl x11-utils
        python3 openssl curl unzip zip util-linux procps
        clang libclang-rt-14-dev llvm-14
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi

export CCACHE_SLOPPINESS=time_macros
# Paths below the checkout are hashed relative to it, so every clone shares the cache.
export CCACHE_BASEDIR="$root"
jobs=$(nproc)

if [ "$mode" = run ]; then
    build="$root/build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$build" --target Ferrowin -j "$jobs"
    echo "Built $build/bin/Ferrowin"
    exec "$build/bin/Ferrowin"
fi

build="$root/build-tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERROWIN_BUILD_TESTS=ON -DFERROWIN_TRUST_TEST_KEY=ON > /dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
exec ctest --output-on-failure -j "$jobs"
