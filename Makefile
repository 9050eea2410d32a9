# The two commands that matter: `make run` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build game run serve test test-asan test-asan-core bench fuzz format clean \
	web serve-web test-web bench-web
space := $(subst ,, )

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset $(PRESET); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game and the art and sound it loads (the `game` target): tests, benchmarks and tools
# are built by `make build` and `make test`.
game: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target game

# Opens the game in a window; with no display it lets the bot play level 1 headless instead.
run: game
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD_DIR)/pellix $(ARGS); \
	else echo "pellix: no display, running headless"; $(BUILD_DIR)/pellix --demo --headless $(ARGS); fi

# Serves the built asset tree (the animal bundles) read-only on 127.0.0.1:$(SERVE_PORT), the
# game's default asset address http://127.0.0.1:8090/.
SERVE_PORT ?= 8090
serve: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pellix-server
	@if ninja -C $(BUILD_DIR) -t query bundles >/dev/null 2>&1; then \
		cmake --build $(BUILD_DIR) -j $(JOBS) --target bundles || exit 1; \
	else \
		echo "serve: this build has no 'bundles' target; serving $(BUILD_DIR)/bundles as it is"; \
		mkdir -p $(BUILD_DIR)/bundles; \
	fi
	$(BUILD_DIR)/pellix-server --static --root $(BUILD_DIR)/bundles --host 127.0.0.1 --port $(SERVE_PORT)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 900

test-asan:
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(MAKE) test PRESET=asan

# The sanitizer run of the readers of outside data and the stores only (saves, settings, levels,
# services, HTTP, store receipts, rewards, events, the level server, animal bundles): what CI
# runs on a machine too small for the whole suite twice.
ASAN_CORE := test_engine_core test_engine_io test_data test_settings test_services test_shop \
	test_economy test_liveops test_tournament test_server test_animal_bundle
test-asan-core: deps
	@if [ ! -f build/asan/build.ninja ]; then cmake --preset asan; fi
	cmake --build build/asan -j $(JOBS) --target $(ASAN_CORE)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build/asan --output-on-failure -j $(JOBS) --timeout 900 \
		-L '^($(subst $(space),|,$(strip $(ASAN_CORE))))$$'

bench:
	$(MAKE) build PRESET=release
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done
	@scripts/bench-ratios.py build/release

# libFuzzer over every reader of outside data (saves, levels, rule overrides, services settings,
# remote configuration, deep links, collector answers, WAV and PNG files, level uploads, store
# receipts, animal bundles and their rigs and pictures), FUZZ_SECONDS each, with ASan + UBSan and the libraries instrumented. Each target's corpus grows in fuzz/corpus/<target>/
# (the committed seeds are the small named files there); a crash is kept in build/fuzz/crashes/.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := player_data level_data rule_override services_settings remote_config deep_link \
	collector_answer wav png level_upload store_receipt animal_bundle animal_rig
fuzz: deps
	@if [ ! -f build/fuzz/build.ninja ]; then cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLIX_FUZZ=ON -DPELLIX_SANITIZE=ON \
		-DPELLIX_TESTS=OFF -DPELLIX_BENCH=OFF; fi
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all
	@mkdir -p build/fuzz/crashes build/fuzz/logs
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p fuzz/corpus/$$t; \
		build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=build/fuzz/crashes/$$t- fuzz/corpus/$$t > build/fuzz/logs/$$t.log 2>&1; \
		rc=$$?; \
		echo "== fuzz_$$t: $$(grep -E '^#[0-9]+[[:space:]]+DONE' build/fuzz/logs/$$t.log | tail -1)"; \
		grep -E '^stat::number_of_executed_units' build/fuzz/logs/$$t.log; \
		if [ $$rc -ne 0 ]; then tail -40 build/fuzz/logs/$$t.log; exit 1; fi; \
	done

# The game for the browser in build/web/ (WebAssembly; its libraries built once from Debian's
# source packages into build/web-deps/), served on loopback, and tested in headless Chromium.
WEB_PORT ?= 8095
web: configure
	@JOBS=$(JOBS) DESKTOP_BUILD=$(BUILD_DIR) scripts/web/build.sh

serve-web: web
	@scripts/web/serve.sh $(WEB_PORT)

test-web: web
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pellix-server bundles >/dev/null
	@node scripts/web/browser-test.mjs

bench-web: web
	@node scripts/web/bench-web.mjs

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
