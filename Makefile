# The front door: everything goes through CMake's presets.
.PHONY: all build run test test-sanitize setup bench fuzz screenshots clean

all: build

setup:
	@scripts/setup

build:
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: setup build
	@build/kavor

# Every test, then the whole suite again with address and undefined-behaviour sanitizers.
test: setup build
	@ctest --preset default
	@$(MAKE) --no-print-directory test-sanitize

test-sanitize:
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

bench: setup build
	@build/kavor_bench build/kavor build/kavor_bench_minimal_curses build/kavor_bench_echo $(RUNS)

# Pictures of every screen, drawn by the real procedures into docs/.
screenshots: setup build
	@build/kavor_screenshots docs

fuzz: setup
	@scripts/fuzz

clean:
	rm -rf build build-sanitize build-fuzz
