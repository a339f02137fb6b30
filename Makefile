# The two commands of the README: `make play` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
# emcc finds its JavaScript tools through Debian's node modules.
export NODE_PATH := /usr/share/nodejs
FUZZ_SECONDS ?= 60
SOAK_SEEDS ?= 10
SOAK_MINUTES ?= 60

.PHONY: play test build asan-test bench package bootstrap clean web play-web web-test bench-web game \
	valgrind-journeys fuzz soak

# Each command installs what it needs (scripts/bootstrap SET, when missing): `make play` the
# desktop game's build packages only, the browser's commands the browser's tools, `make test`
# everything.
bootstrap:
	@scripts/bootstrap

# The game alone. A new build folder is configured without the tests and the benchmarks (a
# folder `make test` configured keeps them, unbuilt here).
game:
	@scripts/bootstrap game
	@test -f $(BUILD)/CMakeCache.txt || \
		cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DTWINSAY_BUILD_TESTS=OFF -DTWINSAY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target twinsay

play: game
	$(BUILD)/twinsay $(ARGS)

# Everything native: the game, the tests and the benchmarks.
build:
	@scripts/bootstrap test
	@grep -qx 'TWINSAY_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null && \
		grep -qx 'TWINSAY_BUILD_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt || \
		cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DTWINSAY_BUILD_TESTS=ON -DTWINSAY_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The native suite, then the browser's (CI runs both): every set's tools first, so that a
# missing one stops the run before the long build.
test:
	@scripts/bootstrap test web
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory web-test

# The browser build in $(WEB_BUILD)/dist: the libraries are built once from Debian's source
# packages into a cache outside the checkout (scripts/web-deps), then the game with emscripten.
web:
	@scripts/bootstrap web
	@deps=$$(scripts/web-deps) && \
		emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTWINSAY_WEB_DEPS="$$deps" >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the browser build on 127.0.0.1:$(WEB_PORT) and prints the address.
play-web: web
	scripts/web-serve $(WEB_BUILD)/dist --port $(WEB_PORT)

# The page's tests and the game's journeys in Debian's Chromium on a phone profile.
web-test: web build
	cd web && TWINSAY_WEB_DIST=$(CURDIR)/$(WEB_BUILD)/dist TWINSAY_NATIVE_BIN=$(CURDIR)/$(BUILD)/twinsay node --test tests/

# Download size, start-up time (CPU throttled 4x), frame time and memory of the browser build.
bench-web: web
	scripts/bench-web $(WEB_BUILD)/dist

asan-test:
	@scripts/bootstrap test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWINSAY_SANITIZE=ON -DTWINSAY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The end-to-end journeys once under valgrind memcheck: no error, no byte definitely lost.
valgrind-journeys: build
	valgrind --quiet --suppressions=tests/valgrind.supp --error-exitcode=3 --leak-check=full \
		--errors-for-leak-kinds=definite --show-leak-kinds=definite \
		$(BUILD)/twinsay_tests --gtest_filter='MenuJourneys*'

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

# A .deb of the game (build/twinsay_VERSION_ARCH.deb); install it with `apt install ./build/twinsay_*.deb`.
package: game
	@scripts/bootstrap package
	cd $(BUILD) && cpack -G DEB

# Every fuzz target for FUZZ_SECONDS each, side by side (clang 14, libFuzzer, ASan, UBSan).
fuzz:
	@scripts/bootstrap test
	@scripts/bootstrap-fuzz
	@CXX=clang++-14 cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The monkey over the whole game: SOAK_SEEDS seeds x SOAK_MINUTES simulated minutes, under ASan and UBSan.
soak:
	@scripts/bootstrap test
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWINSAY_SANITIZE=ON -DTWINSAY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	tests/reliability/run-soak $(ASAN_BUILD)/twinsay_tests $(SOAK_SEEDS) $(SOAK_MINUTES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
