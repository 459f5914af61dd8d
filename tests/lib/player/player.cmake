# The made-up player of the tests, the fuzzers, the soak and the benchmarks,
# built on the game library it is given (the fuzzers' is instrumented).
# Inside the function the list's folder is the caller's: this one is kept.
set(SNAKE40_PLAYER_DIR ${CMAKE_CURRENT_LIST_DIR})
function(snake40_player_library name game)
  add_library(${name} STATIC ${SNAKE40_PLAYER_DIR}/player.cpp)
  target_include_directories(${name} PUBLIC ${SNAKE40_PLAYER_DIR}/..)
  target_link_libraries(${name} PUBLIC ${game})
endfunction()
