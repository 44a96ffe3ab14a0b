# make run: start the keypad; make test: every test (CTEST_ARGS="-L unit": one
# tier); make bench: the figures; make dist: the zip and the installer in dist/.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench dist format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j2

# Only what runs: the two programs, and without a display the probe that
# restores the full build on the private Xvfb.
run: configure
	@cmake --build $(BUILD) -j2 --target Orvix OrvixPlain $(if $(DISPLAY),,e2e_window_probe)
	@tools/run-keypad.sh $(BUILD)

test: build
	@tools/run-tests.sh $(BUILD) $(CTEST_ARGS)

bench: build
	@cmake --build $(BUILD) -j2 --target tick_bench_full tick_bench_plain reference_window
	@tools/with-xvfb.sh $(BUILD) tools/bench.sh $(BUILD)

dist: build
	@python3 tools/make_dist.py $(BUILD)

format:
	@clang-format -i app/*.cpp app/*.h input/*.cpp input/*.h render/*.cpp render/*.h keys/*.cpp keys/*.h \
		tests/*/*.cpp tests/*/*.h

clean:
	rm -rf $(BUILD) dist
