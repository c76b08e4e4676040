# The front door: `make test` and `make demo` work on a fresh Debian 12 machine.
.PHONY: all build test asan tsan bench fuzz demo format deps test-deps install package tidy clean

INTEROP_DIR := tests/interop
INTEROP_STAMP := $(INTEROP_DIR)/node_modules/.package-lock.json
# ctest runs as many tests at once as there are processors.
JOBS ?= $(shell getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
PREFIX ?= /usr/local

all: build

deps:
	scripts/install-deps --build

test-deps:
	scripts/install-deps

$(INTEROP_STAMP): $(INTEROP_DIR)/package.json $(INTEROP_DIR)/package-lock.json
	cd $(INTEROP_DIR) && npm ci --no-audit --no-fund
	touch $@

build: test-deps $(INTEROP_STAMP)
	cmake --preset dev
	cmake --build --preset dev

test: build
	ctest --preset dev --parallel $(JOBS)

asan: test-deps $(INTEROP_STAMP)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --parallel $(JOBS)

# The in-process suites under ThreadSanitizer: the ones where threads meet.
tsan: test-deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan --parallel $(JOBS)

bench: test-deps
	cmake --preset release -DVELTU_BUILD_TESTS=ON
	cmake --build --preset release --target veltu_benchmarks veltu-mcp veltu_memory_probe
	build/release/bench/veltu_benchmarks
	bench/e2e.sh build/release

# Each libFuzzer target runs FUZZ_SECONDS from its committed seeds (fuzz/corpus).
FUZZ_SECONDS ?= 60
fuzz:
	scripts/install-deps --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run-all $(FUZZ_SECONDS)

demo:
	@scripts/install-deps --demo
	@scripts/demo

# `make install PREFIX=~/.local`; DESTDIR is honoured for staged installs.
install: deps
	cmake --preset package
	cmake --build --preset package
	cmake --install build/package --prefix $(PREFIX)

package: deps
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
