# The two commands a fresh machine needs: `make play` and `make test`.
PRESET ?= $(if $(CI),ci,default)
BUILD := build

.PHONY: play test deps configure build
deps:
	@bash scripts/deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) --parallel

test: build
	@cd $(BUILD) && ctest --output-on-failure --parallel $$(nproc)
	@bash scripts/shuffled-seeds $(BUILD)

play: build
	@cd $(BUILD)/game && ./vortane
