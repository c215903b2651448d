# Set-up and everyday commands; the builds themselves are CMake's, out of source.
BUILD := build
WINDOWS_BUILD := build-win
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 0
PREFIX ?= /usr/local
REALDATA ?= ../shared/realdata
MAKEFLAGS += --no-print-directory

.PHONY: all build programs windows demo test fuzz bench stress install dist clean

all: build

# The programs and every test.
build:
	@scripts/deps.sh build test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# Only the three programs and the example's maker, which need only CMake,
# g++ and libstb-dev.
programs:
	@scripts/deps.sh build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target mdlfab mdlfab-preview mdlfab-extract make_example

# The Windows programs, cross-compiled with MinGW-w64 and linked statically.
windows:
	@scripts/deps.sh build windows
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# Converts the bundled example in build/demo, shows the report, draws the
# textured preview of the converted model and writes its page.
demo: programs
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	@cp example/Gem.mfs $(BUILD)/demo/
	@$(BUILD)/make_example $(BUILD)/demo
	@cd $(BUILD)/demo && ../mdlfab Gem.mfs && echo && ../mdlfab-preview Gem && ../mdlfab-preview --html Gem
	@echo "Open the page in a browser: $(abspath $(BUILD)/demo/Gem_view.html)"

# Every test, the end-to-end ones also against the Windows build under Wine,
# then all of them again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of each fuzz target from a fixed seed, so that every run
# tries the same inputs in the same order.
test: build windows
	@cmake -S . -B $(BUILD) -DMDLFAB_WINDOWS_EXE=$(abspath $(WINDOWS_BUILD))/mdlfab.exe >/dev/null
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMDLFAB_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j$(JOBS)
	@cd build-asan && ctest --output-on-failure -j$(JOBS)
	@$(MAKE) fuzz FUZZ_SECONDS=10 FUZZ_SEED=1

# Runs each fuzz target for FUZZ_SECONDS seconds; FUZZ_SEED 0 draws a new
# random seed each time.
fuzz:
	@scripts/deps.sh build fuzz
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DMDLFAB_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j$(JOBS)
	@scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_SEED)

# Times conversions of generated workloads, of objects and of a point cache,
# against the floor of their reads and writes, and against copying their
# bytes; then the skins made of the shared real images, against ImageMagick
# and pngquant; then #REDUCE against meshoptimizer.
bench: build
	@scripts/deps.sh bench
	@$(BUILD)/make_workload $(BUILD)/bench/n1000_v8000 1000 8000
	@$(BUILD)/make_workload $(BUILD)/bench/n200_v1000 200 1000
	@$(BUILD)/make_workload $(BUILD)/bench/cache_n2000_v8191 2000 8191 cache
	@$(BUILD)/bench_conversion $(BUILD)/mdlfab $(BUILD)/bench_floor $(BUILD)/bench_cache_floor $(BUILD)/mdlfab-preview \
	  $(BUILD)/bench/n1000_v8000 $(BUILD)/bench/n200_v1000 $(BUILD)/bench/cache_n2000_v8191
	@if [ -d $(REALDATA) ]; then $(BUILD)/bench_skins $(REALDATA)/lwo3/Images/general/UV_Grid.jpg \
	  $(REALDATA)/lwo2/boxuv.png $(REALDATA)/lwo2/uvtest.png; else echo "The skins are not measured: $(REALDATA) is not here"; fi
	@cmake -S . -B $(BUILD) >/dev/null && cmake --build $(BUILD) --target bench_reduce
	@$(BUILD)/bench_reduce $(BUILD)/mdlfab "$(wildcard $(REALDATA)/reduce/onthez_rocket.lwo)" $(BUILD)/bench/reduce

# Runs the tools on inputs made to make them run long or swell, each at two
# sizes; fails when one grows faster than n log n or hangs.
stress: build
	@$(BUILD)/stress $(BUILD)/mdlfab $(BUILD)/mdlfab-preview $(BUILD)/mdlfab-extract $(BUILD)/stress

# Installs mdlfab, mdlfab-preview and mdlfab-extract under PREFIX (bin/, and the README in
# share/doc/mdlfab/).
install: programs
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A zip of the Windows programs and the README, in build-win/.
dist: windows
	@cd $(WINDOWS_BUILD) && cpack -G ZIP

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) build-asan build-fuzz
