# whole_program.cmake -- link-time optimisation of GCC's release builds
#
# A frame wakes from 100 ms asleep to caches another program has filled, and
# every distinct page of code it runs costs it a fetch from memory. Optimised
# over the whole program, the frame's steps are inlined across the layers'
# libraries into fewer and shorter functions. The sanitizer and fuzz builds
# (clang, RelWithDebInfo) and the page (emscripten) compile as they are.
option(SNAKE40_LTO "Link-time optimisation in GCC release builds" ON)
if(SNAKE40_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND NOT SNAKE40_SANITIZE AND NOT SNAKE40_FUZZ AND NOT EMSCRIPTEN)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT SNAKE40_LTO_SUPPORTED OUTPUT lto_error LANGUAGES CXX)
  if(SNAKE40_LTO_SUPPORTED)
    message(STATUS "snake40: link-time optimisation")
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "snake40: no link-time optimisation here: ${lto_error}")
  endif()
endif()
