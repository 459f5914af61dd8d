# dist.mk -- the source release: make dist, make test-dist
#
#   make dist        writes snake40-VERSION.tar.gz into the top directory (and
#                    $(BUILD)): exactly the files git tracks, as they stand, under
#                    snake40-VERSION/; VERSION is CMakeLists.txt's project version
#   make test-dist   makes it, unpacks it in a fresh folder, checks that it holds
#                    exactly the tracked files, and runs its own `make test` there
.PHONY: dist test-dist

dist: $(BUILD)/CMakeCache.txt
	rm -f snake40-*.tar.gz $(BUILD)/snake40-*.tar.gz
	cmake -S . -B $(BUILD) >/dev/null  # a build configured before the target was added learns it
	cmake --build $(BUILD) --target snake40-dist
	cp $(BUILD)/snake40-*.tar.gz .
	@echo "make dist: $$(ls snake40-*.tar.gz)"

test-dist: dist
	tests/package/test_dist.sh snake40-*.tar.gz
