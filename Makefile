# The front door: everything goes through CMake's presets. Each command first installs
# what its purpose needs, where it is missing (scripts/setup; see --dry-run).
.PHONY: all build run test test-sanitize test-web test-orca test-package setup web bench bench-web \
        fuzz screenshots deb install clean format check-format

# The command that set-up names when it stops and asks to be run again.
export KAVOR_AGAIN := make $(MAKECMDGOALS)

all: build

setup:
	@scripts/setup test

# Everything: the program, the tests, the benchmarks and the screenshot tool.
build:
	@cmake --preset default -DKAVOR_TESTS=ON >/dev/null
	@cmake --build --preset default

# The game alone. A build folder made here has no tests, and needs no test framework; one
# that has them keeps them.
run:
	@scripts/setup run
	@if [ -f build/CMakeCache.txt ]; then cmake --preset default >/dev/null; \
	 else cmake --preset default -DKAVOR_TESTS=OFF >/dev/null; fi
	@cmake --build --preset default --target kavor
	@build/kavor

# The formatting, every test, then the whole suite again with address and undefined-behaviour
# sanitizers, a short run of every fuzz target, then the Debian package, then the web edition
# in a headless browser.
test:
	@scripts/setup test
	@$(MAKE) --no-print-directory check-format
	@$(MAKE) --no-print-directory build
	@ctest --preset default
	@$(MAKE) --no-print-directory test-sanitize
	@FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) scripts/fuzz
	@$(MAKE) --no-print-directory test-package
	@$(MAKE) --no-print-directory test-web

# The web edition: build-web/index.html, one file that also works opened from disk.
# Debian's emscripten finds its optimiser's parser (acorn) only through NODE_PATH. Its
# toolchain file is named here as emcmake would name it (emcmake prints the whole command
# line, 240 columns, on every run); nothing runs the built code at configure time.
web:
	@scripts/setup web
	@emscripten=$$(em-config EMSCRIPTEN_ROOT) && \
	 cmake -S . -B build-web -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	   -DCMAKE_TOOLCHAIN_FILE="$$emscripten/cmake/Modules/Platform/Emscripten.cmake" >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build build-web

test-web: web build
	@build/kavor_screenshots build-web/expected --cells build-web/expected/screens.json
	@cd tests/web && node --test *_test.mjs

# The page with a real screen reader: Orca reads it in Chromium under Xvfb, its speech
# written to a file. Installs, where missing, Orca, speech-dispatcher, Xvfb and xdotool.
test-orca: web
	@scripts/setup orca
	@tests/web/orca_test.sh build-web/index.html

test-sanitize:
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

# The Debian package, built by dpkg-buildpackage from a copy of the source in build-deb/
# (it writes its results beside the source folder, so they land in build-deb/ too).
DEB_VERSION = $(shell sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog)
deb:
	@scripts/setup deb
	@rm -rf build-deb && mkdir -p build-deb/kavor-$(DEB_VERSION)
	@{ git ls-files -z --cached --others --exclude-standard 2>/dev/null || \
	   find . -path ./.git -prune -o -path './build*' -prune -o -path '*/node_modules' -prune \
	     -o -type f -print0; } | \
	 tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C build-deb/kavor-$(DEB_VERSION)
	@cd build-deb/kavor-$(DEB_VERSION) && dpkg-buildpackage -us -uc -b >../build.log 2>&1 || \
	 { tail -40 ../build.log; exit 1; }
	@! grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning:' build-deb/build.log || \
	 { echo "make deb: the compiler warned (build-deb/build.log)" >&2; exit 1; }
	@ls build-deb/*.deb

# The built package: its files, its fields, the program it holds, its manual pages, lintian.
test-package: deb
	@tests/package_test.sh build-deb

bench: setup build
	@build/kavor_bench build/kavor build/kavor_bench_minimal_curses build/kavor_bench_echo $(RUNS)
	@build/kavor_bench_learning $(RUNS)
	@build/kavor_bench_word_list $(RUNS)
	@build/kavor_bench_schedule $(RUNS)
	@build/kavor_bench_progress_reading $(RUNS)
	@$(MAKE) --no-print-directory bench-web

# The web edition's figures, in headless Chromium.
bench-web: web
	@node bench/web_bench.mjs build-web/index.html $(RUNS)
	@node bench/web_timers.mjs build-web/index.html $(RUNS)
	@node bench/web_tones.mjs build-web/index.html $(RUNS)

# Pictures of every screen, drawn by the real procedures into docs/.
screenshots: setup build
	@build/kavor_screenshots docs

# Every fuzz target for FUZZ_SECONDS (60) seconds; make test runs each for
# TEST_FUZZ_SECONDS.
TEST_FUZZ_SECONDS ?= 15
fuzz:
	@scripts/setup fuzz
	@scripts/fuzz

# Every C++ and JavaScript file in the layout of .clang-format (its JavaScript section for
# the page's script, the web tests and the web benchmarks).
SOURCES = git ls-files '*.cpp' '*.h' '*.js' '*.mjs'

format:
	@$(SOURCES) | xargs clang-format -i

# Fails, naming the files, when one is not formatted.
check-format:
	@$(SOURCES) | xargs clang-format --dry-run --Werror

# Installs the game from source: `make install` (into /usr/local), or with PREFIX=/usr,
# and DESTDIR=/some/where to stage it.
PREFIX ?= /usr/local
install:
	@scripts/setup run
	@if [ -f build/CMakeCache.txt ]; then cmake --preset default >/dev/null; \
	 else cmake --preset default -DKAVOR_TESTS=OFF >/dev/null; fi
	@cmake --build --preset default --target kavor
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

clean:
	rm -rf build build-sanitize build-fuzz build-web build-deb
