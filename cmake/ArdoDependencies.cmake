# Every third-party library of the system, found once for the whole tree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's static Boost libraries are not position-independent, so Boost is
# linked as shared libraries; the logger keeps each plug-in's records apart
# itself (common/ArdoLog.cpp).
set(Boost_USE_MULTITHREADED ON)
find_package(Boost 1.74.0 EXACT REQUIRED CONFIG COMPONENTS
  filesystem thread log log_setup locale date_time iostreams stacktrace_backtrace)

find_package(XercesC 3.2 REQUIRED)
find_package(LibArchive REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(GSOAP REQUIRED IMPORTED_TARGET gsoapssl++)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GRAPHICSMAGICK REQUIRED IMPORTED_TARGET GraphicsMagick++)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)

# The stack-trace backend is chosen at link time.
if(TARGET Boost::stacktrace_backtrace)
  set_property(TARGET Boost::stacktrace_backtrace APPEND PROPERTY
    INTERFACE_COMPILE_DEFINITIONS BOOST_STACKTRACE_LINK BOOST_STACKTRACE_USE_BACKTRACE)
  set_property(TARGET Boost::stacktrace_backtrace APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${CMAKE_DL_LIBS} backtrace)
endif()

# gSOAP: every translation unit that includes stdsoap2.h must see the same
# flags as the runtime it links (gsoapssl++), or struct soap differs in layout.
# The runtime is linked from its static archive: it calls back into the
# generated catalogue (soap_getelement, soap_fdelete, ...), which every module
# carries hidden inside itself, so a shared runtime could not reach it and two
# plug-ins would compete for one copy. The archive's code reaches libstdc++'s
# std::nothrow in a way a shared object cannot resolve, so the build uses a
# copy of the archive that refers to a definition of its own instead
# (ArdoGsoapNothrow.cpp); its other references resolve inside each module
# (the plug-ins link with --exclude-libs,ALL).
add_library(ardo_gsoap INTERFACE)
target_compile_definitions(ardo_gsoap INTERFACE WITH_OPENSSL WITH_GZIP WITH_DOM WITH_IPV6)
find_library(GSOAP_STATIC_RUNTIME NAMES libgsoapssl++.a REQUIRED)
set(ARDO_GSOAP_ARCHIVE ${CMAKE_BINARY_DIR}/gsoap/libardo_gsoapssl++.a)
add_custom_command(OUTPUT ${ARDO_GSOAP_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gsoap
  COMMAND ${CMAKE_OBJCOPY} --redefine-sym _ZSt7nothrow=ardo_gsoap_nothrow ${GSOAP_STATIC_RUNTIME} ${ARDO_GSOAP_ARCHIVE}
  DEPENDS ${GSOAP_STATIC_RUNTIME}
  VERBATIM)
add_custom_target(ardo_gsoap_archive DEPENDS ${ARDO_GSOAP_ARCHIVE})
add_library(ardo_gsoap_runtime STATIC IMPORTED GLOBAL)
set_target_properties(ardo_gsoap_runtime PROPERTIES IMPORTED_LOCATION ${ARDO_GSOAP_ARCHIVE})
add_dependencies(ardo_gsoap_runtime ardo_gsoap_archive)
add_library(ardo_gsoap_nothrow STATIC ${CMAKE_CURRENT_LIST_DIR}/ArdoGsoapNothrow.cpp)
target_link_libraries(ardo_gsoap INTERFACE ardo_gsoap_runtime ardo_gsoap_nothrow ssl crypto ZLIB::ZLIB m)
find_program(SOAPCPP2 soapcpp2 REQUIRED)
set(GSOAP_IMPORT_DIR /usr/share/gsoap/import CACHE PATH "gSOAP's import folder")
set(GSOAP_PLUGIN_DIR /usr/share/gsoap/plugin CACHE PATH "gSOAP's plugin sources")

# MuPDF ships only static libraries; its pkg-config file misses harfbuzz.
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
  OUTPUT_VARIABLE MUPDF_STATIC_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(MUPDF_STATIC_LIBS)
add_library(ardo_mupdf INTERFACE)
target_link_libraries(ardo_mupdf INTERFACE ${MUPDF_STATIC_LIBS} harfbuzz)

# JUCE, from Debian's module sources, as one static library of its own
# (juce_gui_basics is the longest compile of the tree; ccache keeps it). It is
# third-party code: compiled without the sanitizers and debug information
# even in the test build (its allocations still go through the sanitizer's
# allocator), which makes it several times cheaper to build.
set(JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE module sources")
set(ARDO_JUCE_MODULES juce_core juce_data_structures juce_events juce_graphics juce_gui_basics juce_gui_extra)
set(ARDO_JUCE_SOURCES)
foreach(m ${ARDO_JUCE_MODULES})
  list(APPEND ARDO_JUCE_SOURCES ${JUCE_MODULES_DIR}/${m}/${m}.cpp)
endforeach()
add_library(ardo_juce STATIC EXCLUDE_FROM_ALL ${ARDO_JUCE_SOURCES})
target_include_directories(ardo_juce SYSTEM PUBLIC ${JUCE_MODULES_DIR} /usr/include/freetype2)
target_compile_definitions(ardo_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_STANDALONE_APPLICATION=0
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_XSHM=0
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1> $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
foreach(m ${ARDO_JUCE_MODULES})
  target_compile_definitions(ardo_juce PUBLIC JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
# Replaces the tree-wide options (the sanitizers) for this target only.
set_property(TARGET ardo_juce PROPERTY COMPILE_OPTIONS -w -O1 -g0)
target_link_libraries(ardo_juce PUBLIC PkgConfig::FREETYPE png jpeg ZLIB::ZLIB fontconfig Threads::Threads ${CMAKE_DL_LIBS})
