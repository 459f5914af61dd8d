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
# crashing inputs are kept in $(FUZZ_BUILD)/artifacts/<target>/ (scripts/fuzz).
fuzz:
	scripts/bootstrap fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSNAKE40_FUZZ=ON -DSNAKE40_TESTS=OFF -DSNAKE40_WINDOW=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target snake40-fuzzers
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

soak:
	scripts/bootstrap
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=Release -DSNAKE40_FUZZ=ON \
	  -DSNAKE40_TESTS=OFF -DSNAKE40_WINDOW=OFF
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target snake40-soak
	timeout --kill-after=10 1800 $(SOAK_BUILD)/fuzz/snake40-soak $(SOAK_FRAMES)
