# web.mk -- the page: make web, make serve, make test-web
#
#   make web        builds the page with emscripten into $(WEB_BUILD)/page
#                   (index.html, snake40.js, snake40.wasm, NOTICES.txt and
#                   GPL-2.0.txt, the font's licence), adds the manifest and its
#                   icons, and puts the page as it is deployed, with its service
#                   worker, in $(WEB_BUILD)/site; nothing is written into web/
#   make serve      builds it and serves $(WEB_BUILD)/site on 127.0.0.1:$(WEB_PORT)
#   make test-web   builds the page, its test page and the replay's picture
#                   dumper, installs the test's node modules and plays the page
#                   in Chromium, headless
#   make screenshots-page  docs/screenshots/page/playing-WIDTHxHEIGHT.png: the page in play
#                   on a phone upright and on its side and on a tablet
#   make link-lengths  the page's share link of each recording of
#                   bench/recordings/ (or LINK_SCRIPTS): script bytes, deflated
#                   bytes, link characters, and whether it is offered as a link
WEB_BUILD ?= build-web
WEB_PORT ?= 8040
WEB_NODE := $(WEB_BUILD)/node
# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: web serve test-web web-test-pages screenshots-page link-lengths

$(WEB_BUILD)/CMakeCache.txt:
	@command -v emcmake >/dev/null || { echo "make web: emscripten is missing: scripts/bootstrap web" >&2; exit 1; }
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release

# The icons of the page's manifest come from the native build's icon
# generator, its screenshots from the replay; the service worker is written last, named by all of the page.
WEB_PAGE := $(WEB_BUILD)/page
WEB_SITE := $(WEB_BUILD)/site
web: $(WEB_BUILD)/CMakeCache.txt $(BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target snake40
	cmake --build $(BUILD) -j $(JOBS) --target snake40-page-icons
	cp web/manifest.webmanifest $(WEB_PAGE)/
	mkdir -p $(WEB_PAGE)/icons
	cp $(BUILD)/page-icons/icon-192.png $(BUILD)/page-icons/icon-512.png $(WEB_PAGE)/icons/
	mkdir -p $(WEB_PAGE)/screenshots
	cp $(BUILD)/page-icons/playing.png $(BUILD)/page-icons/question.png $(WEB_PAGE)/screenshots/
	cmake -DPAGE_DIR=$(abspath $(WEB_PAGE)) -DSITE_DIR=$(abspath $(WEB_SITE)) -P web/stamp_worker.cmake
	@echo "make web: $(WEB_SITE)/ holds" $$(cd $(WEB_SITE) && find . -type f -printf '%P\n' | sort) \
	  "(snake40.js $$(stat -c %s $(WEB_SITE)/snake40.js) bytes, snake40.wasm $$(stat -c %s $(WEB_SITE)/snake40.wasm) bytes)"

# Serves exactly what is deployed ($(WEB_SITE): the page's files and its worker).
serve: web
	@echo "snake40: open http://127.0.0.1:$(WEB_PORT)/ in a browser (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_SITE)

# The test's node modules, from the npm registry; no browser is downloaded:
# the test drives Debian's /usr/bin/chromium.
$(WEB_NODE)/node_modules/playwright-core/package.json: tests/web/package.json tests/web/package-lock.json
	mkdir -p $(WEB_NODE)
	cp tests/web/package.json tests/web/package-lock.json $(WEB_NODE)/
	cd $(WEB_NODE) && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
	touch $@

# What the page and its test need (scripts/bootstrap web installs them).
WEB_TOOLS = emcmake node npm chromium

# The pages, the replay's picture dumper and the node modules, for the
# page's tests and its screenshot.
web-test-pages: $(BUILD)/CMakeCache.txt
	@for tool in $(WEB_TOOLS); do command -v $$tool >/dev/null || \
	  { echo "make test-web: $$tool is missing: scripts/bootstrap web" >&2; exit 1; }; done
	$(MAKE) web
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target snake40-testclock
	cmake --build $(BUILD) -j $(JOBS) --target snake40-framedump
	$(MAKE) $(WEB_NODE)/node_modules/playwright-core/package.json

WEB_TEST_ENV = NODE_PATH=$(abspath $(WEB_NODE))/node_modules \
  SNAKE40_PAGE_DIR=$(abspath $(WEB_SITE)) \
  SNAKE40_TEST_PAGE_DIR=$(abspath $(WEB_BUILD))/test-page \
  SNAKE40_FRAMEDUMP=$(abspath $(BUILD))/snake40-framedump \
  SNAKE40_VERSION=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WEB_BUILD)/CMakeCache.txt)

test-web: web-test-pages
	$(WEB_TEST_ENV) node --test --test-concurrency=1 tests/web/*_test.js

# The README's screenshots of the page: the game of
# docs/screenshots/page/playing.script played in the test page at 360x740,
# 740x360 and 820x1180 on touch screens, on a clock stopped between frames, so
# that each run writes the same pictures. Written into the tree only when
# asked for (the replay's screenshot test owns the pictures beside
# docs/screenshots/*.script).
screenshots-page: web-test-pages
	$(WEB_TEST_ENV) node tests/web/page_screenshots.js docs/screenshots/page
	@echo "make screenshots-page: $$(ls docs/screenshots/page/*.png | tr '\n' ' ')"

# The share links of real recordings, made by the page's own linkOf in Chromium.
LINK_SCRIPTS ?= $(sort $(wildcard bench/recordings/*.script))
link-lengths: web
	$(MAKE) $(WEB_NODE)/node_modules/playwright-core/package.json
	NODE_PATH=$(abspath $(WEB_NODE))/node_modules node bench/link_lengths.js --site $(WEB_SITE) $(LINK_SCRIPTS)
