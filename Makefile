# The two commands that matter: `make run` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-asan bench fuzz format clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Opens the game in a window; with no display it lets the bot play level 1 headless instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD_DIR)/pellix $(ARGS); \
	else echo "pellix: no display, running headless"; $(BUILD_DIR)/pellix --demo --headless $(ARGS); fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 900

test-asan:
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(MAKE) test PRESET=asan

bench:
	$(MAKE) build PRESET=release
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# libFuzzer over the parsers of outside data (save text, level files, remote rule overrides),
# 30 seconds each (FUZZ_SECONDS to change), ASan + UBSan on.
FUZZ_SECONDS ?= 30
fuzz: deps
	@if [ ! -f build/fuzz/build.ninja ]; then cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLIX_FUZZ=ON -DPELLIX_SANITIZE=ON \
		-DPELLIX_TESTS=OFF -DPELLIX_BENCH=OFF; fi
	cmake --build build/fuzz -j $(JOBS) --target fuzz_player_data fuzz_level_data fuzz_rule_override \
		fuzz_store_receipt
	@for t in player_data level_data rule_override store_receipt; do \
		mkdir -p build/fuzz/corpus/$$t; \
		echo "== fuzz_$$t"; \
		build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 build/fuzz/corpus/$$t fuzz/corpus/$$t \
			|| exit 1; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
