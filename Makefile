# Entry points for people and CI. Every target installs what is missing first (scripts/setup.sh).
# Build folders: build/ (RelWithDebInfo, GCC), build-asan/ (clang, ASan+UBSan, fuzz targets),
# build-bench/ (Release, benchmarks).

JOBS        ?= $(shell nproc)
# The compiler cache is looked for by the configure recipes, which run after setup has installed
# it, so the very first build on a fresh machine already goes through it.
CMAKE_FLAGS := -G Ninja $$(command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
FUZZ_SECONDS ?= 600
FUZZ_MAX_LEN ?= 1048576
ARGS        ?=
# Paths relative to the checkout in ccache's keys, and the build folder's own path left out of
# them, so a fresh clone elsewhere (CI, a second worktree) reuses the cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all setup build run test test-asan bench fuzz format clean

all: build

setup:
	@bash scripts/setup.sh

build/build.ninja: | setup
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup build/build.ninja
	cmake --build build -j $(JOBS)

# Starts the program; pass arguments with ARGS="file.fr3" or ARGS="in.fr3 outdir 3".
run: build
	./build/bin/zarvel $(ARGS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

build-asan/build.ninja: | setup
	CC=clang CXX=clang++ cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug \
	  -DZARVEL_SANITIZE=ON -DZARVEL_FUZZ=ON

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, plus a 30-second smoke
# run of every fuzz target.
test-asan: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

build-bench/build.ninja: | setup
	cmake -S . -B build-bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DZARVEL_BENCH=ON -DZARVEL_TESTS=OFF

bench: setup build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bin/bench_*; do echo "== $$b"; "$$b"; done

# Builds the fuzz targets and runs each for FUZZ_SECONDS (ten minutes) with inputs of up to
# FUZZ_MAX_LEN bytes (1 MiB); CI's smoke run (make test-asan) gives each 30 seconds and 64 KiB.
fuzz: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	ZARVEL_FUZZ_SECONDS=$(FUZZ_SECONDS) ZARVEL_FUZZ_MAX_LEN=$(FUZZ_MAX_LEN) \
	  ctest --test-dir build-asan -L fuzz --output-on-failure -j $(JOBS) --timeout $$(( $(FUZZ_SECONDS) + 600 ))

# Formats every C++ file of the project with .clang-format.
format:
	find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf build build-asan build-bench
