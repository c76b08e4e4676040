# The front door: `make test` and `make demo` work on a fresh Debian 12 machine.
.PHONY: all build test goldens asan tsan test-libcxx check-asio-latest check-release bench fuzz demo \
        format deps test-deps install package mcpb tidy clean

INTEROP_DIR := tests/interop
INTEROP_STAMP := $(INTEROP_DIR)/node_modules/.package-lock.json
# ctest runs as many tests at once as there are processors.
JOBS ?= $(shell getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# Newer Asio headers for a compile check, beside the checkout when present.
ASIO_LATEST ?= ../shared/compat/asio-1.38.2/include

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

# Rewrites the golden session transcripts in tests/data/transcripts; review them with git diff.
goldens: test-deps
	cmake --preset dev
	cmake --build --preset dev --target transcripts_tests
	VELTU_UPDATE_GOLDEN=1 ctest --preset dev -L '^transcripts$$' --parallel $(JOBS)

asan: test-deps $(INTEROP_STAMP)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --parallel $(JOBS)

# The in-process suites under ThreadSanitizer: the ones where threads meet.
tsan: test-deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan --parallel $(JOBS)

# The suite with clang and libc++, the closest to Apple's toolchain.
test-libcxx: test-deps $(INTEROP_STAMP)
	cmake --preset clang-libcxx
	cmake --build --preset clang-libcxx
	ctest --preset clang-libcxx --parallel $(JOBS)

# Compile only: everything, the tests included, against the newer Asio.
check-asio-latest: test-deps
	@if [ -f "$(ASIO_LATEST)/asio.hpp" ]; then \
	  cmake --preset asio-latest -DASIO_INCLUDE_DIR="$(abspath $(ASIO_LATEST))" && \
	  cmake --build --preset asio-latest; \
	else \
	  echo "check-asio-latest: skipped: no Asio headers in $(ASIO_LATEST)"; \
	fi

# Compile only: the optimiser finds warnings the Debug build does not.
check-release: test-deps
	cmake --preset release-strict
	cmake --build --preset release-strict

# clang-tidy over every source the clang preset compiles, with the checks in .clang-tidy.
tidy: test-deps
	cmake --preset clang
	run-clang-tidy -quiet -p build/clang -j $(JOBS) '$(CURDIR)/(src|tests|bench)/'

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

package:
	scripts/install-deps --package
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

# The one-click bundle for this machine's OS and CPU, made with the pinned bundle CLI:
# build/mcpb/veltu-mcp-<version>-<os>-<arch>.mcpb.
mcpb:
	scripts/install-deps --demo
	$(MAKE) $(INTEROP_STAMP)
	cmake --preset package
	cmake --build --preset package --target veltu-mcp
	node packaging/mcpb/build-bundle.mjs build/package/src/bin/veltu_mcp/veltu-mcp build/mcpb

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
