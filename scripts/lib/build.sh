# Shared by the scripts that build: source it from the repository's root folder.
#   configure DIR [CMAKE_OPTION...]       configures DIR (Ninja, RelWithDebInfo)
#   configure_once DIR [CMAKE_OPTION...]  the same, unless DIR is configured already
#   build DIR [TARGET...]                 builds the targets given (default all) on every core

# Let ccache reuse objects across clones in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

configure_once() {
  [ -f "$1/build.ninja" ] || configure "$@"
}

build() {
  local dir=$1
  shift
  if [ $# -eq 0 ]; then
    cmake --build "$dir" -j"$(nproc)"
  else
    cmake --build "$dir" -j"$(nproc)" --target "$@"
  fi
}
