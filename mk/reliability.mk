# reliability.mk -- the sanitizer run of the tests, the fuzz targets and the soak
#
#   make test-sanitize   every test built with AddressSanitizer and UndefinedBehaviorSanitizer
#   make fuzz            each fuzz target for FUZZ_SECONDS from a copy of its seed corpus
#   make soak            a million frames headless; memory must stay flat

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
SOAK_BUILD ?= build-soak
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= script_fuzz terminal_keys_fuzz game_fuzz
SOAK_FRAMES ?= 1000000
# Tests left out of the sanitizer run: those labelled memory measure the
# resident memory of a program, which the sanitizers' own bookkeeping inflates.
# Extra ctest arguments may be added, e.g. SANITIZE_CTEST_ARGS='-LE xvfb'.
SANITIZE_EXCLUDE ?= -LE memory
SANITIZE_CTEST_ARGS ?=

# A sanitizer report fails the test that met it, with the stack of the fault.
# Leaks are not looked for here: the window's programs load and unload the
# system's GL and D-Bus libraries, whose leftovers cannot even be named once
# unloaded. The fuzz targets look for leaks in the game and the replay tool.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: test-sanitize fuzz soak

test-sanitize:
	scripts/bootstrap
	cmake -S . -B $(SANITIZE_BUILD) -DSNAKE40_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) $(SANITIZE_EXCLUDE) $(SANITIZE_CTEST_ARGS)

# Every target runs for its time even when an earlier one found a crash; the
# crashing inputs are kept in $(FUZZ_BUILD)/artifacts/<target>/.
fuzz:
	scripts/bootstrap fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSNAKE40_FUZZ=ON -DSNAKE40_TESTS=OFF -DSNAKE40_WINDOW=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target snake40-fuzzers
	@failed=""; \
	for target in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/artifacts/$$target; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/artifacts/$$target; \
	  cp fuzz/corpus/$$target/* $(FUZZ_BUILD)/corpus/$$target/; \
	  dict=""; if [ -f fuzz/$$target.dict ]; then dict="-dict=fuzz/$$target.dict"; fi; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  if UBSAN_OPTIONS=print_stacktrace=1 timeout --kill-after=10 $$(( $(FUZZ_SECONDS) + 120 )) \
	      $(FUZZ_BUILD)/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	      -rss_limit_mb=2048 -print_final_stats=1 $$dict \
	      -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$target/ \
	      $(FUZZ_BUILD)/corpus/$$target > $(FUZZ_BUILD)/$$target.log 2>&1; then \
	    echo "fuzz: $$target: no crash ($$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' $(FUZZ_BUILD)/$$target.log | grep -o '[0-9]*$$') runs)"; \
	  else \
	    echo "fuzz: $$target FAILED; the end of $(FUZZ_BUILD)/$$target.log:"; \
	    tail -n 60 $(FUZZ_BUILD)/$$target.log; \
	    ls -l $(FUZZ_BUILD)/artifacts/$$target/; \
	    failed="$$failed $$target"; \
	  fi; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failed:$$failed"; exit 1; fi; \
	echo "fuzz: every target ran $(FUZZ_SECONDS) s without a crash"

soak:
	scripts/bootstrap
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=Release -DSNAKE40_FUZZ=ON \
	  -DSNAKE40_TESTS=OFF -DSNAKE40_WINDOW=OFF
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target snake40-soak
	timeout --kill-after=10 1800 $(SOAK_BUILD)/fuzz/snake40-soak $(SOAK_FRAMES)
