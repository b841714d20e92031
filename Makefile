# Two entry points: `make play` builds and starts the game, `make test` builds and runs every
# test in both the normal and the sanitizer build. Both install what they need first.
# `make package` makes the Debian package.
JOBS ?= $(shell nproc)

.PHONY: setup play test test-quick build build-asan test-default test-asan test-arm64 bench fuzz soak package install-check clean

setup:
	@bash tools/setup.sh

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

build-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

play: build
	@bash tools/play.sh

test-default: build
	@ctest --preset default -j $(JOBS)

test-asan: build-asan
	@ctest --preset asan -j $(JOBS)

test: test-default test-asan

# The tests labelled quick (under 15 s): the loop while working. `make test` runs them all.
test-quick: build
	@ctest --preset quick -j $(JOBS)

# A Release build of the game alone and its Debian package: build/package/ironwake_*.deb.
package: setup
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cd build/package && cpack -G DEB

# Installs a packager's build under a prefix, takes the source away and plays a demo level.
install-check: setup
	@JOBS=$(JOBS) bash tools/install_check.sh

# Cross build for aarch64, headless tests under qemu-user; slow, and not part of `test`.
test-arm64:
	@JOBS=$(JOBS) bash tools/test-arm64.sh

bench: build
	@./build/default/bench/iw_bench

# Each fuzz target for FUZZ_SECONDS (default 60) with clang and libFuzzer; not part of `test`.
fuzz: setup
	@FUZZ_JOBS=$(JOBS) bash tools/fuzz.sh

# SOAK_LEVELS (default 200) levels in one sanitizer run of the game; a short form is in `test`.
soak: setup
	@SOAK_JOBS=$(JOBS) bash tools/soak.sh

clean:
	@rm -rf build
