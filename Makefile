# The front door: everything goes through CMake's presets.
.PHONY: all build run test setup bench clean

all: build

setup:
	@scripts/setup

build:
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: setup build
	@build/kavor

test: setup build
	@ctest --preset default

bench: setup build
	@build/kavor_bench build/kavor

clean:
	rm -rf build build-sanitize
