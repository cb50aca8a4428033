# Shared steps of the two set-up commands: install what is missing, then
# configure and build. Meant to be sourced from the repository root.

set -euo pipefail

ZARVIN_PACKAGES=(
    g++ cmake ninja-build pkg-config git
    juce-modules-source libsvm-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fontconfig-config fonts-dejavu-core
    clang libclang-rt-14-dev lld clang-format xdotool imagemagick
    liblo-tools liblo-dev liboscpack-dev
)

zarvin_install_missing_packages()
{
    local missing=()
    for package in "${ZARVIN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

zarvin_jobs()
{
    if [ -n "${ZARVIN_JOBS:-}" ]; then
        echo "$ZARVIN_JOBS"
    else
        nproc 2>/dev/null || echo 2
    fi
}

# zarvin_configure <build-dir> [cmake options...]
zarvin_configure()
{
    local dir="$1"
    shift
    # juce_core uses __DATE__ and __TIME__, and the precompiled headers need
    # the pch_defines and file-time leniencies; without them ccache never hits.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    cmake -S . -B "$dir" -G Ninja "$@"
}

# zarvin_configure_with_clang DIR ARGS...: configures DIR with clang; a folder
# configured earlier with another compiler would keep it, so it starts afresh.
zarvin_configure_with_clang()
{
    local dir="$1"
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=.*clang\+\+[-.0-9]*$' "$dir/CMakeCache.txt"; then
        rm -rf "$dir"
    fi
    CC=clang CXX=clang++ zarvin_configure "$@"
}

zarvin_build()
{
    local dir="$1"
    shift
    cmake --build "$dir" --parallel "$(zarvin_jobs)" "$@"
}
