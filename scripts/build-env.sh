# Sourced by the build scripts: compiler-cache settings that let a clone in
# any folder reuse what another clone compiled (paths inside the tree are
# hashed relative to it).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# The include files come from the compiler's own dependency file (-MD): a
# miss does not run the preprocessor a second time (on a fresh machine,
# with nothing cached, a fifth or more of each small file's compile).
export CCACHE_DEPEND=${CCACHE_DEPEND:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
if [ -z "${CCACHE_MAXSIZE:-}" ] && ! ccache -k max_size 2>/dev/null | grep -Eq '^[1-9][0-9]+(\.[0-9]+)? ?G'; then
  export CCACHE_MAXSIZE=20G
fi
