# The two commands of the README: `make run` and `make test`.
.PHONY: run test build bench bootstrap

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake --preset release
	cmake --build --preset release -j $$(nproc)

run: build
	./build/release/src/host/quillory

test:
	scripts/test

bench:
	bench/run
