# One-command set-up, build, run and test of the R-50 emulator on Debian.
#   make run    install what is missing, build, start the emulator
#   make test   install what is missing, build, run the whole test suite
#   make asan   the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench  build and run the benchmarks (each prints its ratio against a baseline)
#   make install  build, then install the program, its icon and desktop entry under PREFIX
#               (default /usr/local); DESTDIR stages the installation in another folder
#   make soak   a long random key walk over the unit (SOAK_SEED, SOAK_TIME: an emulated hour)
#   make fuzz   build the fuzz target with clang and libFuzzer and run it FUZZ_RUNS times, from
#               a realistic store and the seeds in fuzz/seeds (inputs that once found a fault)

BUILD      ?= build
ASAN_BUILD ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
R50_WERROR ?= OFF
JOBS       ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS  ?= 2000000
PREFIX     ?= /usr/local
DESTDIR    ?=

SOAK_SEED  ?= 1
SOAK_TIME  ?= 60min

.PHONY: all deps configure build run test install install-built asan bench fuzz soak format clean

all: build

deps:
	@bash scripts/ensure-packages

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DR50_WERROR=$(R50_WERROR)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DR50_WERROR=$(R50_WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/r50emu

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	$(MAKE) install-built

# Installs what is built already, without building first.
install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DR50_SANITIZE=ON -DR50_WERROR=$(R50_WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The random key walk of SOAK_SEED for SOAK_TIME of emulated time, in virtual time; it prints its
# figures at the end and fails, naming the seed and the time, on the first fault it finds.
soak: configure
	cmake --build $(BUILD) -j $(JOBS) --target r50emu
	$(BUILD)/r50emu --headless --random-keys $(SOAK_SEED) --run-for $(SOAK_TIME)

# The settings store's load fed with arbitrary flash images, under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from a realistic saved store. The corpus is kept in
# $(FUZZ_BUILD)/corpus between runs.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DR50_FUZZ=ON -DR50_TESTS=OFF -DR50_BENCH=OFF -DR50_WERROR=$(R50_WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_settings_load
	mkdir -p $(FUZZ_BUILD)/corpus
	R50_WRITE_SEED=$(FUZZ_BUILD)/corpus/realistic-store.dat $(FUZZ_BUILD)/fuzz/fuzz_settings_load -runs=0
	ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/fuzz_settings_load -runs=$(FUZZ_RUNS) \
	  -max_len=32768 -print_final_stats=1 $(FUZZ_BUILD)/corpus fuzz/seeds

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
