# The whole setup on a fresh Debian 12 machine: `make run` starts Korvane, `make test` tests it.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
SUDO    := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the program and the tests need. qt6-image-formats-plugins
# lets Qt read WebP pictures' sizes; Debian 12 has no AVIF plugin for Qt 6. openbox is the
# window manager of the screenshots and of the window test that maximises for real.
# locales and libc-l10n give the completion test a Chinese shell. dbus and at-spi2-core
# carry a screen reader's questions to the window in its responsiveness test. parallel
# and jq run the README's sharded batch in its test.
PACKAGES := cmake g++ make pkg-config \
	qt6-base-dev qt6-webengine-dev qt6-qpa-plugins libqt6svg6 qt6-translations-l10n qt6-image-formats-plugins \
	qt6-tools-dev qt6-l10n-tools \
	libcurl4-openssl-dev libssl-dev openssl ca-certificates libcpp-httplib-dev freetds-dev \
	xvfb xauth x11-utils openbox dbus at-spi2-core fonts-noto-cjk nodejs npm \
	help2man librsvg2-bin dpkg-dev file lintian bash-completion locales libc-l10n man-db \
	parallel jq

# The fuzz targets' compiler and libFuzzer, installed by `make fuzz` (or `make deps FUZZ=1`).
FUZZ_PACKAGES := clang libclang-rt-dev
ifdef FUZZ
PACKAGES += $(FUZZ_PACKAGES)
endif

# WERROR=1 (as CI runs it) makes the compiler's warnings on our own code errors.
WERROR ?= OFF

# Checked builds, each in its own folder.
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_TARGETS   := fuzz_textrules fuzz_linkpieces fuzz_decoders fuzz_staticpage fuzz_foldername

# The builds cmake starts are makes under this one, which would each say "Entering
# directory" and "Leaving directory" for every target: the flag reaches them all.
MAKEFLAGS += --no-print-directory

# What a run without a real display needs (tests, screenshots, root without a sandbox).
HEADLESS := QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
	QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox --disable-background-networking --disable-component-update"

# What the sanitizers are told. WebEngine's own code, which is not instrumented, frees
# some objects with a delete that does not match their new: that one check is left off.
SANITIZERS := ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: deps node-deps build test test-sanitize fuzz run screenshot install package clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || \
	  { command -v $$p >/dev/null 2>&1 && { [ $$p = nodejs ] || [ $$p = npm ]; }; } || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
	@$(MAKE) --no-print-directory -s node-deps

# Test-only npm packages (a real SMTP server for the mail tests), pinned by the lockfile.
# The tests only use them: they never install anything themselves.
node-deps:
	@if [ -f tests/settings/smtp/package-lock.json ] && [ ! -f tests/settings/smtp/node_modules/.package-lock.json ]; then \
	  command -v npm >/dev/null 2>&1 || { echo "npm is missing: install the npm package (make deps does)"; exit 1; }; \
	  cd tests/settings/smtp && npm ci --no-audit --no-fund --silent; fi

build: deps
	@cmake -S . -B $(BUILD) -DKORVANE_WERROR=$(WERROR) -Wno-dev >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && $(HEADLESS) ctest --output-on-failure -j$(JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=$(WERROR) -Wno-dev >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && $(HEADLESS) $(SANITIZERS) ctest --output-on-failure -j$(JOBS)

# The libFuzzer targets, FUZZ_SECONDS each (clang installed when missing).
fuzz:
	@$(MAKE) --no-print-directory deps FUZZ=1
	@cmake -S . -B $(FUZZ_BUILD) -DKORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_WERROR=$(WERROR) -Wno-dev >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target $(FUZZ_TARGETS)
	@tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display available: the Korvane window needs one. Use $(BUILD)/bin/korvane-cli for the collectors without a window."; \
	  exit 1; fi
	$(BUILD)/bin/korvane

# The window as it opens, and maximised on a larger screen.
screenshot: build
	@tools/screenshot.sh $(BUILD)/bin/korvane $(BUILD)/screenshot.png
	@tools/screenshot.sh $(BUILD)/bin/korvane $(BUILD)/screenshot-maximised.png maximised

install: build
	cmake --install $(BUILD)

# The Debian package, in $(BUILD): korvane_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
