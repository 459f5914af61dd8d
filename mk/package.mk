# package.mk -- the Debian package: make deb, make test-package
#
#   make deb            builds snake40_VERSION_ARCH.deb with CPack and leaves it in
#                       the top directory (and in $(DEB_BUILD))
#   make test-package   builds it, installs it with apt-get, plays the installed
#                       game from a terminal and from the menu, checks the manual
#                       pages and the desktop entry, and removes it again
DEB_BUILD ?= build-deb

.PHONY: deb test-package

# A build of its own for /usr, without the tests (they need nothing installed).
deb:
	scripts/bootstrap package
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DSNAKE40_TESTS=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f snake40_*.deb $(DEB_BUILD)/snake40_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/snake40_*.deb .
	@echo "make deb: $$(ls snake40_*.deb)"

test-package: deb
	tests/package/test_package.sh snake40_*.deb
