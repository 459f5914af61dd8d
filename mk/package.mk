# package.mk -- the Debian package: make deb, make test-package
#
#   make deb            builds $(DEB_BUILD)/snake40_VERSION_ARCH.deb with CPack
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
	rm -f $(DEB_BUILD)/snake40_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	@echo "make deb: $$(ls $(DEB_BUILD)/snake40_*.deb)"

test-package: deb
	tests/package/test_package.sh $(DEB_BUILD)/snake40_*.deb
