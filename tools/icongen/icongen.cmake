# snake40-icongen: draws the icon from the game's font at build time; never installed.
add_executable(snake40-icongen ${CMAKE_CURRENT_LIST_DIR}/icongen.cpp)
target_link_libraries(snake40-icongen PRIVATE snake40_fontfile snake40_png)

set(SNAKE40_ICON_SIZES 32 256)
set(SNAKE40_ICONS)
foreach(size IN LISTS SNAKE40_ICON_SIZES)
  set(icon "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/snake40.png")
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}"
    COMMAND snake40-icongen "${SNAKE40_FONT}" ${size} "${icon}"
    DEPENDS snake40-icongen
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND SNAKE40_ICONS "${icon}")
  install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(snake40-icons ALL DEPENDS ${SNAKE40_ICONS})

# The page's icons, for its manifest: `make web` puts them beside the page
# (the emscripten build cannot run the generator). Drawn, never installed.
# The large one is maskable too (a launcher may cut it to a shape of its
# own): its board stands within the middle two thirds, on black.
set(SNAKE40_PAGE_ICON_SIZES 192 512)
set(SNAKE40_PAGE_ICONS)
foreach(size IN LISTS SNAKE40_PAGE_ICON_SIZES)
  set(icon "${CMAKE_BINARY_DIR}/page-icons/icon-${size}.png")
  set(shape)
  if(size EQUAL 512)
    set(shape maskable)
  endif()
  add_custom_command(
    OUTPUT "${icon}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/page-icons"
    COMMAND snake40-icongen "${SNAKE40_FONT}" ${size} "${icon}" ${shape}
    DEPENDS snake40-icongen
    COMMENT "Drawing the page's ${size}x${size} icon"
    VERBATIM)
  list(APPEND SNAKE40_PAGE_ICONS "${icon}")
endforeach()
add_custom_target(snake40-page-icons DEPENDS ${SNAKE40_PAGE_ICONS})

# The pictures the manifest shows where the page is offered for installing:
# the replay's own PNG of the README's scripts, a game in play and the question.
set(SNAKE40_PAGE_SCREENSHOTS)
foreach(shot playing question)
  set(picture "${CMAKE_BINARY_DIR}/page-icons/${shot}.png")
  add_custom_command(
    OUTPUT "${picture}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/page-icons"
    COMMAND snake40-replay --png-dir "${CMAKE_BINARY_DIR}/page-icons"
            "${PROJECT_SOURCE_DIR}/docs/screenshots/${shot}.script"
    DEPENDS snake40-replay "${PROJECT_SOURCE_DIR}/docs/screenshots/${shot}.script"
    COMMENT "Drawing the page's screenshot ${shot}.png with the replay"
    VERBATIM)
  list(APPEND SNAKE40_PAGE_SCREENSHOTS "${picture}")
endforeach()
add_custom_target(snake40-page-pictures DEPENDS ${SNAKE40_PAGE_SCREENSHOTS})
add_dependencies(snake40-page-icons snake40-page-pictures)
