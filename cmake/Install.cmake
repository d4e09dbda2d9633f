# Installation under the usual prefix folders, the desktop entry, the icon in every size the desktop
# asks for, a manual page per program, and a Debian package whose dependencies come from the shared
# libraries the programs load.
include(GNUInstallDirs)

set(TALVEX_ICON_SOURCE ${CMAKE_SOURCE_DIR}/packaging/talvex.svg)
set(TALVEX_ICON_SIZES 48 128 256)
set(icon_outputs)
foreach(size IN LISTS TALVEX_ICON_SIZES)
  set(output ${CMAKE_BINARY_DIR}/icons/${size}x${size}/talvex.png)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${output} ${TALVEX_ICON_SOURCE}
    DEPENDS ${TALVEX_ICON_SOURCE}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND icon_outputs ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The window's own icon travels with the resources.
set(window_icon ${CMAKE_BINARY_DIR}/resources/talvex-icon.png)
add_custom_command(
  OUTPUT ${window_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND ${RSVG_CONVERT} -w 128 -h 128 -o ${window_icon} ${TALVEX_ICON_SOURCE}
  DEPENDS ${TALVEX_ICON_SOURCE}
  COMMENT "Rendering the window icon"
  VERBATIM)
add_custom_target(talvex_icons ALL DEPENDS ${icon_outputs} ${window_icon})
add_dependencies(talvex_resources talvex_icons)
install(FILES ${TALVEX_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/talvex.desktop ${CMAKE_SOURCE_DIR}/packaging/talvex-demo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(TARGETS talvex talvex-demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# talvex-demo runs the program against the demo server, both found beside it.
configure_file(${CMAKE_SOURCE_DIR}/packaging/talvex-demo.in ${CMAKE_BINARY_DIR}/talvex-demo @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/talvex-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its resources in ../share/talvex beside itself; the picture sources and their
# list are only the build's.
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/talvex
        PATTERN pictures EXCLUDE PATTERN manifest.tsv EXCLUDE)

# Manual pages from each program's --help and --version, with what packaging/PROGRAM.h2m adds,
# compressed as Debian wants them.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
if(HELP2MAN)
  set(man_outputs)
  foreach(program talvex talvex-demo talvex-demo-server)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    set(include ${CMAKE_SOURCE_DIR}/packaging/${program}.h2m)
    if(program STREQUAL "talvex")
      set(summary "browse, preview and save wallpapers")
    elseif(program STREQUAL "talvex-demo")
      set(summary "run talvex against the demo content server")
    else()
      set(summary "the demo content server for talvex")
    endif()
    if(TARGET ${program})
      set(executable $<TARGET_FILE:${program}>)
    else()
      set(executable ${CMAKE_BINARY_DIR}/${program})
    endif()
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              ${HELP2MAN} --no-info --no-discard-stderr --name ${summary} --include ${include}
              --output ${page} ${executable}
      COMMAND ${GZIP} -9nf ${page}
      DEPENDS ${executable} ${include}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND man_outputs ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_target(talvex_man_pages ALL DEPENDS ${man_outputs})
else()
  message(WARNING "help2man not found (scripts/setup installs it): no manual pages")
endif()

# The licence and the history, as Debian keeps them: a machine-readable copyright file and the
# changelog compressed. The changelog's latest entry is the version being built.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT changelog_head MATCHES "^talvex \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not version ${PROJECT_VERSION} "
                      "(resources/version.json); add an entry for it")
endif()
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(talvex_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME talvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wallpaper browser in a phone-sized window")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGE_CONTACT "Talvex developers <talvex@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts are read by path from the program's own font configuration, not linked; libcurl and libpsl
# are loaded when the network is first used, so the linked libraries do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-liberation, libcurl4, libpsl5")
include(CPack)
