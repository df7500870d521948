# Tillwick: `make run` installs what is needed, builds and starts the program;
# `make test` installs, builds and runs every test; `make bench` runs the benchmarks
# (BENCH_RUN=echo lists what it would run).
# `make install` installs into PREFIX (default /usr/local; DESTDIR honoured);
# `make package` builds the Debian package $(BUILD_DIR)/tillwick_<version>_amd64.deb.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench install package clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/tillwick

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

BENCH_RUN ?=

bench: build
	$(BENCH_RUN) $(BUILD_DIR)/bench/tillwick_bench --benchmark_counters_tabular=true
	for b in $(BUILD_DIR)/bench/tillwick_bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  $(BENCH_RUN) QT_QPA_PLATFORM=offscreen "$$b" || exit 1; \
	done

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
