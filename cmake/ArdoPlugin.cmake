# ardo_add_plugin(<name> SOURCES ... LIBS ...)
# A plug-in is a shared module that exports only GetPlugIn. The static
# libraries it carries (ours and Boost's) stay hidden inside it, so that each
# plug-in keeps its own singletons (logger, configuration, error manager).
# Shared libraries (Boost, Xerces, the host) are shared by the process.
# Every plug-in carries the host's plug-in support (its own registration list).
function(ardo_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_libraries(${name} PRIVATE ardo_build_flags ardo_host_plugin ${ARG_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,--exclude-libs,ALL
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin-exports.map
    -Wl,--no-undefined)
endfunction()
