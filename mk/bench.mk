# bench.mk -- what a frame, a clock reading and an evening of play cost
#
#   make bench       builds the benchmarks in $(BENCH_BUILD) (Release) and runs them:
#                    a frame from an empty field to every list full, the clock reads
#   make play-cost   plays the built game for 20 s in tmux and 20 s under Xvfb and
#                    prints CPU, memory and terminal bytes (bench/play_cost.py, on
#                    the tests' harnesses in tests/lib)
BENCH_BUILD ?= build-bench
# Extra arguments for the benchmark binary, e.g. BENCH_ARGS=--benchmark_filter=Frame.
BENCH_ARGS ?=
PLAY_COST_ARGS ?=

.PHONY: bench bench-build play-cost

bench-build:
	scripts/bootstrap
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSNAKE40_BENCH=ON -DSNAKE40_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target snake40-bench snake40-wait-floor snake40

bench: bench-build
	$(BENCH_BUILD)/bench/snake40-bench $(BENCH_ARGS)

play-cost: bench-build
	python3 -B bench/play_cost.py $(PLAY_COST_ARGS) $(BENCH_BUILD)/snake40
