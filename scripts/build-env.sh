# Sourced by the build scripts: compiler-cache settings that let a clone in
# any folder reuse what another clone compiled (paths inside the tree are
# hashed relative to it).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [ -z "${CCACHE_MAXSIZE:-}" ] && ! ccache -k max_size 2>/dev/null | grep -Eq '^[1-9][0-9]+(\.[0-9]+)? ?G'; then
  export CCACHE_MAXSIZE=20G
fi
