include(ArdoTreeTargets)

# The link graph of the program's own targets, written when the tree is
# configured: <build>/ardo-libraries.dot, a graphviz file with one edge a
# line, as `cmake --graphviz` writes it ("a" -> "b" // a -> b). The layer
# check (ArdoCheckLayers.cmake, a test) reads it; `dot -Tsvg` draws it.
#
# A target's edges are its link libraries, public and private, and the
# libraries its users link through it; only targets of the tree count
# (imported and system libraries are left out), tests included neither as
# targets nor as the source of edges.

function(ardo_write_link_graph file)
  ardo_tree_targets(targets "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$"
    PRODUCT_ONLY)

  set(text "digraph \"Ardo\" {\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    set(items "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked ${target} LINK_LIBRARIES)
      if(linked)
        list(APPEND items ${linked})
      endif()
    endif()
    get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND items ${passed})
    endif()
    # Items may be generator expressions ($<LINK_ONLY:x>) or carry the
    # directory markers of a link made elsewhere (::@...): every name in
    # them that is a target of the tree is an edge.
    set(ends "")
    foreach(item IN LISTS items)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+" names "${item}")
      foreach(name IN LISTS names)
        if(name IN_LIST targets AND NOT name STREQUAL target)
          list(APPEND ends ${name})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES ends)
    list(SORT ends)
    string(APPEND text "  \"${target}\";\n")
    foreach(end IN LISTS ends)
      string(APPEND text "  \"${target}\" -> \"${end}\" // ${target} -> ${end}\n")
    endforeach()
  endforeach()
  string(APPEND text "}\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
