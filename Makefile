# Tillwick: `make run` installs what running needs, builds the two programs and
# starts Tillwick; `make test` installs what testing needs and runs every test
# twice: in the ordinary build (`make test-plain`) and in a build with the
# address and undefined-behaviour sanitizers (`make test-asan`).
# `make bench` runs the benchmarks (BENCH_RUN=echo lists what it would run).
# `make format` formats every C++ source with .clang-format; `make test` checks
# first that none has drifted from it (`make format-check`).
# `make install` installs into PREFIX (default /usr/local; DESTDIR honoured);
# `make package` builds the Debian package $(BUILD_DIR)/tillwick_<version>_amd64.deb.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

# The programs and what sits beside them in $(BUILD_DIR)/bin: the template
# data file, the user guide, Marrowby's version file.
PROGRAM_TARGETS = tillwick Marrowby tillbase tillwick_help marrowby_version

.PHONY: all deps deps-test configure configure-test build build-test run test test-plain \
        test-asan bench install package clean format format-check

all: build

deps:
	bash scripts/install-deps.sh

deps-test:
	bash scripts/install-deps.sh --test

# Tests are built when their packages are installed (TW_TESTS=AUTO), never
# required: a first `make run` needs none of them.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAM_TARGETS)

run: build
	$(BUILD_DIR)/bin/tillwick

configure-test: deps-test
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTW_TESTS=ON

build-test: configure-test
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The C++ sources the formatter owns: every one of them, whole files.
FORMAT_SOURCES = find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0

format: deps-test
	$(FORMAT_SOURCES) | xargs -0 clang-format -i

format-check: deps-test
	@$(FORMAT_SOURCES) | xargs -0 clang-format --dry-run -Werror \
	  || { echo "Sources differ from .clang-format: run make format." >&2; exit 1; }

# One build after the other: each takes every core.
test:
	$(MAKE) format-check
	$(MAKE) test-plain
	$(MAKE) test-asan

test-plain: build-test
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Warnings are errors there; the sanitizer settings (leak check, fatal
# reports, Qt's suppressions) are part of each test's environment. The
# benchmarks, the install and package tests and the fuzz test (built with its
# own sanitizers) run in the ordinary build only.
test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_TESTS=ON \
	  -DTW_SANITIZE=ON -DTW_BENCHMARKS=OFF -DTW_PACKAGING_TESTS=OFF
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(ASAN_BUILD_DIR) --output-on-failure -j $(JOBS)

BENCH_RUN ?=

bench: build-test
	$(BENCH_RUN) $(BUILD_DIR)/bench/tillwick_bench --benchmark_counters_tabular=true
	for b in $(BUILD_DIR)/bench/tillwick_bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  $(BENCH_RUN) QT_QPA_PLATFORM=offscreen "$$b" || exit 1; \
	done

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# cpack's Debian generator needs dpkg-dev and file, installed with the test packages.
package: deps-test build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
