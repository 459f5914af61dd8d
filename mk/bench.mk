# bench.mk -- what a frame, a clock reading and an evening of play cost
#
#   make bench       builds the benchmarks in $(BENCH_BUILD) (Release) and runs them:
#                    a frame from an empty field to every list full, a whole terminal
#                    frame after a real sleep, the clock reads; what the window's
#                    screenshot key costs its frame and its writer thread
#   make play-cost   plays the built game in pairs with its floor beside it, 9 pairs
#                    of 12 s in tmux and 9 under Xvfb, and prints each pair's CPU
#                    ratio, their median and interquartile range, and the terminal's
#                    bytes (bench/play_cost.py, on the tests' harnesses in tests/lib;
#                    PLAY_COST_ARGS=--check gates them). About ten minutes: it is no
#                    part of .ci/run
BENCH_BUILD ?= build-bench
# Extra arguments for the benchmark binary, e.g. BENCH_ARGS=--benchmark_filter=Frame.
BENCH_ARGS ?=
PLAY_COST_ARGS ?=
# The window's floor, where the tree has it.
BENCH_FLOORS := snake40-wait-floor $(if $(wildcard bench/window_floor.cpp),snake40-window-floor)

.PHONY: bench bench-build play-cost

bench-build:
	scripts/bootstrap
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSNAKE40_BENCH=ON -DSNAKE40_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target snake40-bench snake40-screenshot-bench $(BENCH_FLOORS) snake40

bench: bench-build
	$(BENCH_BUILD)/bench/snake40-bench $(BENCH_ARGS)
	$(BENCH_BUILD)/bench/snake40-screenshot-bench $(BENCH_ARGS)

play-cost: bench-build
	python3 -B bench/play_cost.py $(PLAY_COST_ARGS) $(BENCH_BUILD)/snake40
