# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages, as root), configure and build first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build deps package

run: build
	$(BUILD)/bin/kvl2

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The Debian package (kv2_<version>_<arch>.deb in the build folder).
package: build
	cd $(BUILD) && cpack -G DEB

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

deps:
	./scripts/install-deps.sh
