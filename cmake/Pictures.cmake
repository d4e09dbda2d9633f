# Renders every picture of resources/manifest.tsv from resources/pictures/<name>.svg to
# <name>@2x.png in the build tree's resource folder, at twice its size in points, with the project's
# pinned fonts so the texts in pictures look the same on every machine.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(TALVEX_PICTURE_MANIFEST ${CMAKE_SOURCE_DIR}/resources/manifest.tsv)
set(TALVEX_FONTS_CONF ${CMAKE_SOURCE_DIR}/resources/fonts.conf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TALVEX_PICTURE_MANIFEST})

# A length in whole or half points as whole pixels at scale 2.
function(talvex_points_to_pixels points out)
  if(NOT points MATCHES "^([0-9]+)(\\.([05]))?$")
    message(FATAL_ERROR "manifest.tsv: '${points}' is not a length in whole or half points")
  endif()
  math(EXPR pixels "${CMAKE_MATCH_1} * 2")
  if(CMAKE_MATCH_3 STREQUAL "5")
    math(EXPR pixels "${pixels} + 1")
  endif()
  set(${out} ${pixels} PARENT_SCOPE)
endfunction()

file(STRINGS ${TALVEX_PICTURE_MANIFEST} manifest_lines)
set(picture_outputs)
foreach(line IN LISTS manifest_lines)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields field_count)
  if(field_count LESS 3)
    message(FATAL_ERROR "manifest.tsv: '${line}' needs a name, a width and a height")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 width)
  list(GET fields 2 height)
  set(source ${CMAKE_SOURCE_DIR}/resources/pictures/${name}.svg)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "manifest.tsv: no source ${source}")
  endif()
  talvex_points_to_pixels(${width} pixel_width)
  talvex_points_to_pixels(${height} pixel_height)
  set(output ${CMAKE_BINARY_DIR}/resources/${name}@2x.png)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${TALVEX_FONTS_CONF}
            ${RSVG_CONVERT} -w ${pixel_width} -h ${pixel_height} -o ${output} ${source}
    DEPENDS ${source} ${TALVEX_FONTS_CONF}
    COMMENT "Rendering picture ${name}"
    VERBATIM)
  list(APPEND picture_outputs ${output})
endforeach()

add_custom_target(talvex_pictures DEPENDS ${picture_outputs})
add_dependencies(talvex_resources talvex_pictures)
