# snake40 -- the two commands a player and a developer need: make play, make test
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all play test build clean install

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Installs what is missing, builds, and starts the game.
play:
	scripts/bootstrap
	$(MAKE) build
	$(BUILD)/snake40

# Installs what is missing, builds, and runs every test.
test:
	scripts/bootstrap
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs go to PREFIX/games; the desktop entry names them there, so the
# build learns PREFIX first.
install:
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	$(MAKE) build
	cmake --install $(BUILD)
	@echo "make install: snake40 and snake40-replay are in $(PREFIX)/games"

clean:
	rm -rf $(BUILD)

# Further targets of each area: bench, soak, web, deb, dist, sanitizers, fuzzing.
include mk/bench.mk mk/dist.mk mk/lint.mk mk/package.mk mk/reliability.mk mk/screenshots.mk \
  mk/web.mk
