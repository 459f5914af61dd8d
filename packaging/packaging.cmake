# Installing like any game on the system: the two programs, the manual pages,
# the desktop entry and the AppStream entry, the icons drawn from the game's
# font, the copyright and the changelog, and the Debian package (cpack -G DEB).
# The two programs' install rules sit beside them (src/app/app.cmake,
# tools/replay/replay_tool.cmake), into SNAKE40_INSTALL_GAMESDIR.
include(GNUInstallDirs)

set(SNAKE40_APP_ID "io.github.snake40.snake40" CACHE STRING
    "The AppStream id, also the desktop entry's name: reversed DNS of where the project is hosted")
set(SNAKE40_SCREENSHOT_URL "" CACHE STRING
    "The public address where docs/screenshots/ is published; empty: the AppStream entry has no screenshots")
set(SNAKE40_MAINTAINER "snake40 developers <snake40@example.org>"
    CACHE STRING "The Maintainer of the Debian package and of its changelog: a distributor sets it")

# The program a menu starts, by its full path: root's PATH has no /usr/games.
if(IS_ABSOLUTE "${SNAKE40_INSTALL_GAMESDIR}")
  set(SNAKE40_GAME_PROGRAM "${SNAKE40_INSTALL_GAMESDIR}/snake40")
else()
  set(SNAKE40_GAME_PROGRAM "${CMAKE_INSTALL_PREFIX}/${SNAKE40_INSTALL_GAMESDIR}/snake40")
endif()

# The release: CHANGELOG.md's newest section must be this very version, and
# gives the release its date (the manual pages' month, the AppStream entry's
# release, the package's changelog).
set(SNAKE40_CHANGELOG "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set(SNAKE40_CHANGELOG_TOOL "${CMAKE_CURRENT_LIST_DIR}/changelog.py")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${SNAKE40_CHANGELOG}" "${SNAKE40_CHANGELOG_TOOL}" "${PROJECT_SOURCE_DIR}/LICENSE")
function(snake40_changelog command out)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -B "${SNAKE40_CHANGELOG_TOOL}" ${command} "${SNAKE40_CHANGELOG}"
            "${PROJECT_VERSION}"
    OUTPUT_VARIABLE answer ERROR_VARIABLE problem RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${problem}")
  endif()
  set(${out} "${answer}" PARENT_SCOPE)
endfunction()
snake40_changelog(check SNAKE40_RELEASE_DATE)
snake40_changelog(appstream SNAKE40_APPSTREAM_RELEASES)
string(SUBSTRING "${SNAKE40_RELEASE_DATE}" 0 4 year)
string(SUBSTRING "${SNAKE40_RELEASE_DATE}" 5 2 month)
string(REGEX REPLACE "^0" "" month "${month}")
math(EXPR month "${month} - 1")
set(months January February March April May June July August September October November December)
list(GET months ${month} month)
set(SNAKE40_RELEASE_MONTH "${month} ${year}")

# The icons, drawn at build time by our own small tool.
include(${PROJECT_SOURCE_DIR}/tools/icongen/icongen.cmake)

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

# The desktop entry and the AppStream entry, both named by the application's id.
set(SNAKE40_DESKTOP_ENTRY "${CMAKE_BINARY_DIR}/packaging/${SNAKE40_APP_ID}.desktop")
configure_file(${CMAKE_CURRENT_LIST_DIR}/snake40.desktop.in "${SNAKE40_DESKTOP_ENTRY}" @ONLY)
install(FILES "${SNAKE40_DESKTOP_ENTRY}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")

# Screenshots need public addresses: a local path is an error to AppStream.
set(SNAKE40_APPSTREAM_SCREENSHOTS "")
if(SNAKE40_SCREENSHOT_URL)
  string(REGEX REPLACE "/+$" "" base "${SNAKE40_SCREENSHOT_URL}")
  string(REPLACE "&" "&amp;" base "${base}")
  string(REPLACE "<" "&lt;" base "${base}")
  set(shots
      "playing|A game in play: bananas, bombs, a crate and a prize|Игра: бананы, бомбы, ящик и приз"
      "effect|A prize's effect announced on the top row|Действие приза в верхней строке"
      "question|The question after a game over|Вопрос после конца игры")
  set(kind default)
  string(APPEND SNAKE40_APPSTREAM_SCREENSHOTS "  <screenshots>\n")
  foreach(shot IN LISTS shots)
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 name)
    list(GET shot 1 caption)
    list(GET shot 2 caption_ru)
    string(APPEND SNAKE40_APPSTREAM_SCREENSHOTS
      "    <screenshot type=\"${kind}\">\n"
      "      <caption>${caption}</caption>\n"
      "      <caption xml:lang=\"ru\">${caption_ru}</caption>\n"
      "      <image type=\"source\" width=\"960\" height=\"720\">${base}/${name}.png</image>\n"
      "    </screenshot>\n")
    set(kind extra)
  endforeach()
  string(APPEND SNAKE40_APPSTREAM_SCREENSHOTS "  </screenshots>\n")
endif()
set(SNAKE40_METAINFO "${CMAKE_BINARY_DIR}/packaging/${SNAKE40_APP_ID}.metainfo.xml")
configure_file(${CMAKE_CURRENT_LIST_DIR}/snake40.metainfo.xml.in "${SNAKE40_METAINFO}" @ONLY)
install(FILES "${SNAKE40_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")

# The copyright in Debian's machine-readable format, the licence's text taken
# from LICENSE: each line indented by a blank, an empty line as " .".
file(READ LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " SNAKE40_LICENCE_PARAGRAPHS " ${licence}")
set(SNAKE40_COPYRIGHT "${CMAKE_BINARY_DIR}/packaging/copyright")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in "${SNAKE40_COPYRIGHT}" @ONLY)

# The changelog in Debian's format, compressed as policy asks (a Markdown
# file there would be a lintian warning).
set(SNAKE40_DEBIAN_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/changelog")
add_custom_command(
  OUTPUT "${SNAKE40_DEBIAN_CHANGELOG}.gz"
  COMMAND ${Python3_EXECUTABLE} -B "${SNAKE40_CHANGELOG_TOOL}" debian "${SNAKE40_CHANGELOG}"
          "${PROJECT_VERSION}" "${PROJECT_NAME}" "${SNAKE40_MAINTAINER}" "${SNAKE40_DEBIAN_CHANGELOG}"
  COMMAND "${SNAKE40_GZIP}" -9 -n -f "${SNAKE40_DEBIAN_CHANGELOG}"
  DEPENDS "${SNAKE40_CHANGELOG}" "${SNAKE40_CHANGELOG_TOOL}"
  COMMENT "Writing the changelog in Debian's format"
  VERBATIM)
add_custom_target(snake40-changelog ALL DEPENDS "${SNAKE40_DEBIAN_CHANGELOG}.gz")
install(FILES "${SNAKE40_COPYRIGHT}" "${SNAKE40_DEBIAN_CHANGELOG}.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snake40)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "snake40 developers")
set(CPACK_PACKAGE_CONTACT "${SNAKE40_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer a snake after bananas on a 40-column colour text screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# strip keeps the compiler's .comment section; the staged programs lose it
# before they are packed.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/remove_comment.cmake")
set(CPACK_SNAKE40_OBJCOPY "${CMAKE_OBJCOPY}")
if(IS_ABSOLUTE "${SNAKE40_INSTALL_GAMESDIR}")
  set(packaged_games_dir "${SNAKE40_INSTALL_GAMESDIR}")
else()
  set(packaged_games_dir "${CPACK_PACKAGING_INSTALL_PREFIX}/${SNAKE40_INSTALL_GAMESDIR}")
endif()
set(CPACK_SNAKE40_PROGRAMS "${packaged_games_dir}/snake40" "${packaged_games_dir}/snake40-replay")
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
game headless from a script of keys and prints the screen as text, or
writes the run as an animated GIF.")
# The runtime libraries come from dpkg-shlibdeps; the font from console-data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
if(SNAKE40_WINDOW)
  # The window loads SDL itself when it opens (dlopen), so dpkg-shlibdeps cannot
  # see it: name it here, at least the version the window was built against.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl2-2.0-0 (>= ${SDL2_VERSION})")
endif()
include(CPack)

# The source release, snake40-VERSION.tar.gz: `make dist`.
add_custom_target(snake40-dist
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DNAME=${PROJECT_NAME}-${PROJECT_VERSION}"
          "-DOUT=${CMAKE_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
          -P "${CMAKE_CURRENT_LIST_DIR}/dist.cmake"
  COMMENT "Packing the tracked sources into ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
  VERBATIM)
