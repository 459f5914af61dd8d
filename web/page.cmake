# page.cmake -- the page and the test's page: the game core, the browser device and the font
#
# Built in with emscripten, each in a folder of the build of its own
# (page/, test-page/): our page and its scripts (page_files.cmake names
# them), snake40.js, snake40.wasm, NOTICES.txt and GPL-2.0.txt (the page's
# files are copied when the page links, and a change to them links it
# again). `make web` adds the manifest, its icons and screenshots and the
# service worker and puts the page as it is deployed in site/.

# The font is console-data's, under the GPL version 2: the built page carries
# that licence's text and NOTICES beside it (as .txt, which any web server
# shows as text).
set(SNAKE40_GPL2_TEXT "/usr/share/common-licenses/GPL-2" CACHE FILEPATH
    "The text of the GNU GPL version 2, shipped beside the page (Debian's base-files has it)")
if(NOT EXISTS "${SNAKE40_GPL2_TEXT}")
  message(FATAL_ERROR "The page needs the GPL version 2's text beside it: ${SNAKE40_GPL2_TEXT} is missing")
endif()

# The version, shown beside the page's link to NOTICES.txt.
set(SNAKE40_PAGE_VERSION_JS ${CMAKE_BINARY_DIR}/generated/page_version.js)
file(CONFIGURE OUTPUT ${SNAKE40_PAGE_VERSION_JS} @ONLY CONTENT [[
// page_version.js -- the version of snake40 shown beside the link to its licences
(function () {
  var shown = document.getElementById('version');
  if (shown) shown.textContent = ' @PROJECT_VERSION@';
})();
]])

# The font's bytes as a C++ source, written at build time and never kept in the tree.
set(SNAKE40_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_font.cpp)
add_custom_command(
  OUTPUT ${SNAKE40_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tools/fontembed/fontembed.py
          ${SNAKE40_FONT} ${SNAKE40_FONT_SOURCE}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/fontembed/fontembed.py ${SNAKE40_FONT}
  COMMENT "Embedding the font ${SNAKE40_FONT}"
  VERBATIM)

# The font's bytes, built once for both pages.
add_library(snake40_embedded_font STATIC ${SNAKE40_FONT_SOURCE})
target_include_directories(snake40_embedded_font PUBLIC ${PROJECT_SOURCE_DIR}/tools)

# The game throws (a platform failure, the end of a run): exceptions on
# everywhere, the core included.
foreach(layer IN LISTS SNAKE40_CORE_LAYERS)
  target_compile_options(${layer} PRIVATE -fexceptions)
endforeach()

# The page's device and its clocks.
include(${PROJECT_SOURCE_DIR}/src/devices/browser/browser.cmake)
# A game written down as --record writes it, a recording shown as --play shows it.
include(${PROJECT_SOURCE_DIR}/src/app/demo.cmake)

# Every wait of the game sleeps through Asyncify, which hands the page's one
# thread back to the browser while the game waits.
set(SNAKE40_WEB_LINK_OPTIONS
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=16777216
  # The picture's canvas is as large as the screen's pixels: a big screen needs more.
  -sALLOW_MEMORY_GROWTH=1
  # The recordings are files of the page's memory; a recording to show is
  # put there before the program starts.
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']")

# The page's own files beside what emscripten writes.
include(${CMAKE_CURRENT_LIST_DIR}/page_files.cmake)

# A page: web/main.cpp on the game, the browser device, the font and a clock.
function(snake40_page target directory clock)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(${target} PRIVATE snake40_game snake40_demo snake40_browser ${clock}
                        snake40_embedded_font)
  target_compile_options(${target} PRIVATE -fexceptions)
  target_link_options(${target} PRIVATE ${SNAKE40_WEB_LINK_OPTIONS}
                      "SHELL:--pre-js ${SNAKE40_PAGE_VERSION_JS}")
  # Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME snake40
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${directory}
    LINK_DEPENDS ${SNAKE40_PAGE_VERSION_JS}
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  # Our own page and its scripts: emscripten's page template goes through a
  # minifier that Debian's emscripten cannot run. Copied whenever one changes.
  set(shell "")
  set(copies "")
  foreach(file IN LISTS SNAKE40_PAGE_SHELL)
    list(APPEND shell ${CMAKE_BINARY_DIR}/${directory}/${file})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${file}
         ${CMAKE_BINARY_DIR}/${directory}/${file})
  endforeach()
  list(TRANSFORM SNAKE40_PAGE_SHELL PREPEND ${CMAKE_CURRENT_LIST_DIR}/ OUTPUT_VARIABLE sources)
  add_custom_command(
    OUTPUT ${shell}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${directory}
    ${copies}
    DEPENDS ${sources}
    COMMENT "Putting the page's ${SNAKE40_PAGE_SHELL} in ${directory}/"
    VERBATIM)
  add_custom_target(${target}-shell DEPENDS ${shell})
  add_dependencies(${target} ${target}-shell)
  set(notices ${CMAKE_BINARY_DIR}/${directory}/NOTICES.txt ${CMAKE_BINARY_DIR}/${directory}/GPL-2.0.txt)
  add_custom_command(
    OUTPUT ${notices}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/NOTICES
            ${CMAKE_BINARY_DIR}/${directory}/NOTICES.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${SNAKE40_GPL2_TEXT} ${CMAKE_BINARY_DIR}/${directory}/GPL-2.0.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/NOTICES ${SNAKE40_GPL2_TEXT}
    COMMENT "Putting NOTICES.txt and the GPL's text beside the page in ${directory}/"
    VERBATIM)
  add_custom_target(${target}-notices DEPENDS ${notices})
  add_dependencies(${target} ${target}-notices)
endfunction()

# The page as players get it: the browser's local time.
snake40_page(snake40 page snake40_browser_clock)

# The test's page: the clock is fixed by the page's address and advanced like
# the replay's, and every wait and key is recorded, so that a test can replay
# the same keys and compare the picture pixel for pixel.
snake40_page(snake40-testclock test-page snake40_browser_testclock)
