# The two commands a fresh machine needs: `make play` and `make test`.
PRESET ?= $(if $(CI),ci,default)
BUILD := build
PREFIX ?= /usr/local

.PHONY: play assets-preview test install uninstall deps-play deps-web deps-test asan fuzz fuzz-build web serve-web
deps-play:
	@bash scripts/deps play

deps-web:
	@bash scripts/deps web

deps-test:
	@bash scripts/deps test

# Playing builds the game and its data only, whatever an earlier `make test` configured.
play: deps-play
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) --parallel --target vortane
	@cd $(BUILD)/game && ./vortane

# The generator's pictures for reviewing the art, in $(BUILD)/game/preview (make test draws them too).
assets-preview: deps-play
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) --parallel --target assets-preview

test: deps-test
	@cmake --preset $(PRESET) -DVORTANE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) --parallel
	@cd $(BUILD) && ctest --output-on-failure --parallel $$(nproc)
	@bash scripts/shuffled-seeds $(BUILD)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3 FUZZ_SEED=1
	@bash scripts/web-test

# A Release build of its own, stripped on the way in; `make uninstall PREFIX=...` takes away
# what the last install put in place (DESTDIR is honoured by both).
install: deps-play
	@cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build build-release --parallel
	@cmake --install build-release --prefix $(PREFIX) --strip

uninstall:
	@cmake -DMANIFEST=build-release/install_manifest.txt -DPREFIX=$(PREFIX) -P cmake/uninstall.cmake

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
# The shuffled whole-program runs are left to `make test`: what they look for is not memory.
asan: deps-test
	@cmake --preset asan >/dev/null
	@cmake --build build-asan --parallel
	@cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 \
	   LSAN_OPTIONS=suppressions=$(CURDIR)/tests/program/lsan.supp:print_suppressions=0 ctest --output-on-failure --parallel $$(nproc) \
	   --label-exclude shuffled

# Fuzz targets (clang's libFuzzer with ASan and UBSan) in build-fuzz/, seeded from the data files
# in $(BUILD)/game; see fuzz/CMakeLists.txt. Each runs over what it found before and its seeds,
# then for FUZZ_SECONDS more; `make test` gives each 3 with a fixed seed (FUZZ_SEED), so that
# a change cannot fail on a new input found by chance; `make fuzz` draws a new seed each run.
FUZZ_SECONDS ?= 60
fuzz-build: deps-test
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) --parallel --target assets
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz --parallel --target fuzzers

fuzz: fuzz-build
	@cd build-fuzz && VORTANE_FUZZ_SECONDS=$(FUZZ_SECONDS) VORTANE_FUZZ_SEED=$(FUZZ_SEED) ctest -L fuzz --parallel $$(nproc) \
	   --verbose >fuzz.log 2>&1; rc=$$?; \
	 sed -n 's/^[0-9]*: \(fuzz .*\)/\1/p' fuzz.log; \
	 if [ $$rc -ne 0 ]; then cat fuzz.log; exit $$rc; fi

# The game in a browser: build-web/site/ holds the page, the program and its data; serve-web
# shows that folder alone at http://127.0.0.1:$(WEB_PORT)/.
WEB_PORT ?= 8000
web: deps-web
	@cmake --preset $(PRESET) >/dev/null
	@bash scripts/web-build

serve-web: web
	@python3 scripts/web-serve --port $(WEB_PORT) build-web/site
