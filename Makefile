# The two commands of the README: `make play` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_SEEDS ?= 10
SOAK_MINUTES ?= 60

.PHONY: play test build asan-test bench package bootstrap clean

bootstrap:
	@scripts/bootstrap

$(BUILD)/build.ninja: CMakeLists.txt | bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: bootstrap $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/twinsay $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test: bootstrap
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
package: build
	cd $(BUILD) && cpack -G DEB

# Every fuzz target for FUZZ_SECONDS each, side by side (clang 14, libFuzzer, ASan, UBSan).
fuzz: bootstrap
	@CXX=clang++-14 cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The monkey over the whole game: SOAK_SEEDS seeds x SOAK_MINUTES simulated minutes, under ASan and UBSan.
soak: bootstrap
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTWINSAY_SANITIZE=ON -DTWINSAY_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	tests/reliability/run-soak $(ASAN_BUILD)/twinsay_tests $(SOAK_SEEDS) $(SOAK_MINUTES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
