# Installing like any game on the system: the manual pages, the desktop entry,
# the icons drawn from the game's font, and the Debian package (cpack -G DEB).
# The two executables install themselves (src/app/app.cmake,
# tools/replay/replay.cmake).
include(GNUInstallDirs)

# The icons, drawn at build time by our own small tool.
include(tools/icongen/icongen.cmake)

# Manual pages: the version filled in, then compressed, as the system's own are.
find_program(SNAKE40_GZIP gzip REQUIRED)
set(SNAKE40_MANUAL_PAGES snake40.6 snake40-replay.6)
set(SNAKE40_COMPRESSED_PAGES)
foreach(page IN LISTS SNAKE40_MANUAL_PAGES)
  set(filled "${CMAKE_BINARY_DIR}/packaging/man/${page}")
  configure_file("packaging/${page}" "${filled}" @ONLY)
  add_custom_command(
    OUTPUT "${filled}.gz"
    # -n: no name or time stamp inside, so the package is the same from build to build
    COMMAND "${SNAKE40_GZIP}" -9 -n -k -f "${filled}"
    DEPENDS "${filled}"
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND SNAKE40_COMPRESSED_PAGES "${filled}.gz")
endforeach()
add_custom_target(snake40-manual ALL DEPENDS ${SNAKE40_COMPRESSED_PAGES})
install(FILES ${SNAKE40_COMPRESSED_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")

install(FILES packaging/snake40.desktop DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")

# The Debian package.
set(SNAKE40_MAINTAINER "snake40 developers <snake40@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snake40)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "snake40 developers")
set(CPACK_PACKAGE_CONTACT "${SNAKE40_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer a snake after bananas on a 40-column colour text screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME snake40)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # snake40_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SNAKE40_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary line before it, a blank before
# each line, and a "." for the empty line between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A snake game on a 40 by 25 screen of 16 colours with Russian texts.
The arrow keys steer the snake; bananas make it longer, bombs and the
edges of the field end the game, crates of rounds let the space bar
shoot the bombs, and prizes announce their effects on the top row.

The game plays in a window, or in a terminal when no graphical display
can be opened. The package also holds snake40-replay, which plays the
game headless from a script of keys and prints the screen as text.")
# The runtime libraries come from dpkg-shlibdeps; the font from console-data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
if(SNAKE40_WINDOW)
  # The window loads SDL itself when it opens (dlopen), so dpkg-shlibdeps cannot
  # see it: name it here, at least the version the window was built against.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl2-2.0-0 (>= ${SDL2_VERSION})")
endif()
include(CPack)
