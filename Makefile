# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages, as root), configure and build first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps package

run: build
	$(BUILD)/bin/kvl2

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The Debian package (kv2_<version>_<arch>.deb in $(PKGBUILD)): a build of its
# own with the compiler and linker flags Debian builds its packages with, all
# hardening on (stack protector, _FORTIFY_SOURCE, relro, now), and without the
# tests; `make test`'s build stays as it is. The game is C++ only (CXXFLAGS),
# and CMake reads no CPPFLAGS, so they go with the compiler flags.
PKGBUILD ?= build-deb
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

package: deps
	cmake -S . -B $(PKGBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV2_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CXXFLAGS) $$($(BUILDFLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(PKGBUILD) -j$(JOBS)
	rm -f $(PKGBUILD)/kv2_*.deb
	cd $(PKGBUILD) && cpack -G DEB

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

deps:
	./scripts/install-deps.sh
