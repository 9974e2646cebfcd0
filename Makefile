# The two everyday commands: `make run` and `make test`. `make test-asan` runs every test again
# under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
# `make run` builds only what it runs (the program, its plug-ins and libraries, the sample-survey
# tool); `make test` and `make build` build everything, tests and benchmarks included.
# JOBS=n compiles n files at a time (default: every processor).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SAMPLE ?= $(BUILD_DIR)/sample/sample.zld

.PHONY: tabrin
.PHONY: all deps configure build build-run run test test-asan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-run: configure
	cmake --build $(BUILD_DIR) --target melvo_run_deps -j $(JOBS)

# The sample survey is generated once into the build folder (about 200,000 soundings).
$(BUILD_DIR)/sample/sample.zld: | build-run
	mkdir -p $(BUILD_DIR)/sample
	$(BUILD_DIR)/bin/make_sample_survey $@

# The chart kernel's folder, laid out once: the shipped S-52 library as its presentation
# library, empty VYK symbol and rule folders and the chart folder (the S-57 catalogue comes
# from gdal-data when the folder has no dictionary files).
TABRIN_DIR ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/VYK/Tabrin
S52_LIBRARY := Products/Melvo/Melvo/charts/presentation/library/data/S52RAZDS.RLE

tabrin:
	mkdir -p "$(TABRIN_DIR)/presentation" "$(TABRIN_DIR)/preslib-vyk/sym" "$(TABRIN_DIR)/preslib-vyk/dict" "$(TABRIN_DIR)/maps"
	[ -f "$(TABRIN_DIR)/presentation/PSLB03_4.DAI" ] || cp $(S52_LIBRARY) "$(TABRIN_DIR)/presentation/PSLB03_4.DAI"
	[ -f "$(TABRIN_DIR)/preslib-vyk/dict/psymiho.dic" ] || : > "$(TABRIN_DIR)/preslib-vyk/dict/psymiho.dic"

run: build-run $(SAMPLE) tabrin
	$(BUILD_DIR)/bin/Melvo $(SAMPLE)

test: build
	cd $(BUILD_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 600

# Configured every time, so a folder made before the option existed gets it too (quick when set).
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELVO_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest -j $(JOBS) --output-on-failure --timeout 600

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*; do \
	  if [ -x "$$b" ] && [ -f "$$b" ]; then echo "== $$b"; "$$b"; fi; \
	done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
