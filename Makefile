# Set-up and everyday commands; the build itself is CMake's, out of source.
BUILD := build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all build demo test clean

all: build

build:
	@scripts/deps.sh
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# Converts the bundled example in build/demo and shows the report.
demo: build
	@rm -rf $(BUILD)/demo && mkdir -p $(BUILD)/demo
	@cp example/Gem.mfs $(BUILD)/demo/
	@$(BUILD)/make_example $(BUILD)/demo
	@cd $(BUILD)/demo && ../mdlfab Gem.mfs

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD)
