# The two commands a fresh machine needs: `make play` and `make test`.
PRESET ?= $(if $(CI),ci,default)
BUILD := build
PREFIX ?= /usr/local

.PHONY: play test install deps-play deps-test asan
deps-play:
	@bash scripts/deps play

deps-test:
	@bash scripts/deps test

# Playing builds the game and its data only, whatever an earlier `make test` configured.
play: deps-play
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) --parallel --target vortane
	@cd $(BUILD)/game && ./vortane

test: deps-test
	@cmake --preset $(PRESET) -DVORTANE_TESTS=ON >/dev/null
	@cmake --build $(BUILD) --parallel
	@cd $(BUILD) && ctest --output-on-failure --parallel $$(nproc)
	@bash scripts/shuffled-seeds $(BUILD)

install: deps-play
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build $(BUILD) --parallel --target vortane
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
asan: deps-test
	@cmake --preset asan >/dev/null
	@cmake --build build-asan --parallel
	@cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --parallel $$(nproc)
