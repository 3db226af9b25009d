# make run   install what is missing, build, start the window program on the example
# make check install what is missing, build, run the fast local suite (under a minute once built)
# make test  install what is missing, build, run every test (also under the sanitizers)
# The configurations are CMakePresets.json's: dev, sanitizers, fuzz, package, windows.
# make windows       cross-build the programs, their tests, the zip and the MSI for Windows
# make test-windows  run those tests under Wine
BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
PACKAGE_BUILD ?= build-package
WIN_BUILD   ?= build-windows
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_CLUB_SECONDS ?= 30

.PHONY: all deps build run check test test-sanitizers test-package test-windows windows bench fuzz \
  package clean

all: build

# The package check runs again only when its list changes.
DEPS_STAMP = .deps-installed
deps: $(DEPS_STAMP)
$(DEPS_STAMP): scripts/install-deps.sh
	@sh scripts/install-deps.sh
	@touch $@

# Warnings fail the builds that make test runs; there are none.
build: deps
	cmake --preset dev -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd examples && ../$(BUILD)/kvalmark

# Every test of the build (ctest -L unit, cli, window, package or fuzz runs
# one kind; ctest -R NAME one test).
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test: check
	$(MAKE) test-sanitizers
	$(MAKE) fuzz FUZZ_SECONDS=60
	$(MAKE) test-package
	$(MAKE) test-windows

# The calculation and its tests once more under AddressSanitizer and UBSan.
test-sanitizers: deps
	cmake --preset sanitizers -B $(ASAN_BUILD)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Arbitrary bytes as RATING.TXT under libFuzzer, ASan and UBSan, for
# FUZZ_SECONDS; new inputs collect in fuzz-corpus/. Then random clubs,
# written, run and imported again, for FUZZ_CLUB_SECONDS, into
# fuzz-club-corpus/.
fuzz: deps
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_rating_file fuzz_club
	mkdir -p fuzz-corpus fuzz-club-corpus
	$(FUZZ_BUILD)/fuzz_rating_file -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	  -max_len=65536 -print_final_stats=1 fuzz-corpus tests/fuzz-seeds
	$(FUZZ_BUILD)/fuzz_club -max_total_time=$(FUZZ_CLUB_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	  -max_len=4096 -print_final_stats=1 fuzz-club-corpus tests/fuzz-club-seeds

# The Debian package, in a build of its own with Debian's hardening flags
# (CMake reads no CPPFLAGS, so they go in front of CXXFLAGS as debhelper does).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake --preset package -B $(PACKAGE_BUILD) \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# lintian and hardening-check on the package; then, as root only (CI), since
# it changes the system, installs it with apt-get, runs it, removes it again.
test-package: package
	bash tests/package_lint.sh $(PACKAGE_BUILD)
	@if [ "$$(id -u)" -eq 0 ]; then bash tests/package_test.sh $(PACKAGE_BUILD); \
	 else echo "test-package: install skipped, needs root"; fi

# kvalmark-cli.exe, the calculation's tests, the zip and the MSI for Windows
# users, cross-built with MinGW-w64, and the window program on Win32.
windows: deps
	cmake --preset windows -B $(WIN_BUILD) -DKVALMARK_NATIVE_CLI=$(CURDIR)/$(BUILD)/kvalmark-cli
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && cpack -G ZIP

# Those tests under Wine, with the Linux build's kvalmark-cli to compare with.
# Under heavy load Wine has now and then failed to start a program at all
# (exit 1 in a hundredth of a second, not a word printed, never reproduced
# alone), so a test that fails is run once more; one failing twice fails.
test-windows: build windows
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: build
	$(BUILD)/kvalmark_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(WIN_BUILD) $(DEPS_STAMP)
