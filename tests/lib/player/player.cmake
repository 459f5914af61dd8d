# The made-up player of the tests, the fuzzers, the soak and the benchmarks,
# built on the game library it is given (the fuzzers' is instrumented).
function(snake40_player_library name game)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/tests/lib/player/player.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests/lib)
  target_link_libraries(${name} PUBLIC ${game})
endfunction()
