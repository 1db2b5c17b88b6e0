# The front door: everything goes through CMake's presets.
.PHONY: all build run test test-sanitize test-web setup web bench bench-web fuzz screenshots clean

all: build

setup:
	@scripts/setup

build:
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: setup build
	@build/kavor

# Every test, then the whole suite again with address and undefined-behaviour sanitizers,
# then the web edition in a headless browser.
test: setup build
	@ctest --preset default
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-web

# The web edition: build-web/index.html, one file that also works opened from disk.
# Debian's emscripten finds its optimiser's parser (acorn) only through NODE_PATH.
web: setup
	@emcmake cmake -S . -B build-web -G Ninja >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web

test-web: web build
	@build/kavor_screenshots build-web/expected --cells build-web/expected/screens.json
	@cd tests/web && node --test *_test.mjs

test-sanitize:
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

bench: setup build
	@build/kavor_bench build/kavor build/kavor_bench_minimal_curses build/kavor_bench_echo $(RUNS)
	@$(MAKE) --no-print-directory bench-web

# The web edition's figures, in headless Chromium.
bench-web: web
	@node bench/web_bench.mjs build-web/index.html $(RUNS)

# Pictures of every screen, drawn by the real procedures into docs/.
screenshots: setup build
	@build/kavor_screenshots docs

fuzz: setup
	@scripts/fuzz

clean:
	rm -rf build build-sanitize build-fuzz build-web
