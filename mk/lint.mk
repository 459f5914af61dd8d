# lint.mk -- the code's form and a small static analysis: make lint
#
#   make format-check   every tracked C++ file as clang-format writes it
#   make tidy           clang-tidy's bugprone and performance checks (.clang-tidy)
#                       over src/ and tools/, any finding an error (GCC's link-time
#                       flags in the build's commands are not clang's: let pass)
#   make lint           both
.PHONY: lint format-check tidy

lint: format-check tidy

format-check:
	@command -v clang-format >/dev/null || { echo "make format-check: clang-format is missing: scripts/bootstrap lint" >&2; exit 1; }
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
	@echo "make format-check: every file as clang-format writes it"

tidy: $(BUILD)/CMakeCache.txt
	@command -v run-clang-tidy >/dev/null || { echo "make tidy: clang-tidy is missing: scripts/bootstrap lint" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS)
	run-clang-tidy -quiet -extra-arg=-Wno-sign-conversion -extra-arg=-Wno-ignored-optimization-argument -p $(BUILD) -j $(JOBS) '$(CURDIR)/(src|tools)/.*\.cpp$$'
	@echo "make tidy: no findings"
