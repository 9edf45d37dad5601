# The two commands of the README: `make run` and `make test`.
.PHONY: run test build bench bootstrap release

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

# The release package under build/release/package; QUILLORY_SIGNING_KEY=<minisign secret key> signs it.
# QUILLORY_UPDATER_PUBKEY (the Base64 of that key's public-key file) is required: packaging refuses a
# build without it and a signing key that does not match it. QUILLORY_RELEASE_HOST sets the feed's host.
RELEASE_SETTINGS = $(if $(QUILLORY_RELEASE_HOST),-DQUILLORY_RELEASE_HOST=$(QUILLORY_RELEASE_HOST)) \
	$(if $(QUILLORY_UPDATER_PUBKEY),-DQUILLORY_UPDATER_PUBKEY=$(QUILLORY_UPDATER_PUBKEY))
release: bootstrap
	cmake --preset release $(RELEASE_SETTINGS)
	cmake --build --preset release -j $$(nproc)
	QUILLORY_SIGNING_KEY="$(QUILLORY_SIGNING_KEY)" scripts/package-release build/release
