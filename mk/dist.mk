# dist.mk -- the source release: make dist, make test-dist
#
#   make dist        writes $(BUILD)/snake40-VERSION.tar.gz: exactly the files git
#                    tracks, as they stand, under snake40-VERSION/; VERSION is
#                    CMakeLists.txt's project version
#   make test-dist   makes it, unpacks it in a fresh folder, checks that it holds
#                    exactly the tracked files, and runs its own `make test` there
.PHONY: dist test-dist

dist: $(BUILD)/CMakeCache.txt
	rm -f $(BUILD)/snake40-*.tar.gz
	cmake -S . -B $(BUILD) >/dev/null  # a build configured before the target was added learns it
	cmake --build $(BUILD) --target snake40-dist
	@echo "make dist: $$(ls $(BUILD)/snake40-*.tar.gz)"

test-dist: dist
	tests/package/test_dist.sh $(BUILD)/snake40-*.tar.gz
