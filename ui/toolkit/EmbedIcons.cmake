# Writes the icon files given in ICONS (a ';' list of paths) into OUTPUT as
# C++ byte arrays, one `constexpr unsigned char NAME[]` each, NAME being the
# file name with '-' and '.' turned into '_' (no-image.gif: no_image_gif).
set(text "// Generated from ui/toolkit/icons at build time; do not edit.\n")
foreach(icon IN LISTS ICONS)
  get_filename_component(name "${icon}" NAME)
  string(MAKE_C_IDENTIFIER "${name}" id)
  file(READ "${icon}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "constexpr unsigned char ${id}[] = {\n    ${bytes}\n};\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
