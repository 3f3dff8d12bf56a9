# Fresh-machine entry points.  `make test` and `make run` install what is
# missing, configure, build and go; everything else is a helper for them.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_TYPE ?= RelWithDebInfo

.PHONY: all deps build programs run install package test test-san test-release fuzz bench clean

all: build

deps:
	@scripts/install-deps

# Developer builds treat warnings as errors; a plain cmake build does not.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CMAKE_TYPE) -DQM_WERROR=ON >/dev/null
QUIET = -- --no-print-directory

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) $(QUIET)

# Only what running needs: the programs and gltool.
programs: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target programs $(QUIET)

# Starts the suite in this terminal on the demo installation in demo/.
# The first run builds it (`gltool demo`: configuration, client register,
# three clients' ledgers for the period of today or QM_DATE, F/S lines,
# template ledger, payroll and payables); a DEMO that already holds a QM.SYS
# is used as it is.  `rm -rf demo` starts over.
DEMO ?= $(CURDIR)/demo
run: programs
	@test -e $(DEMO)/QM.SYS || $(BUILD)/bin/gltool demo $(DEMO)
	QM_HOME=$(DEMO) $(BUILD)/bin/QM

# Installs the programs, the PDF module, the manual pages and gltool's shell
# completion under PREFIX (QM and gltool in bin/, the rest in
# lib/quillmark/), below DESTDIR when it is set (a staging root); builds
# only what is installed.
PREFIX ?= /usr/local
install: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target installable $(QUIET)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package of the same files (prefix /usr), in $(BUILD)/.
package: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target installable $(QUIET)
	cd $(BUILD) && cpack -G DEB

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-san: deps
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS) $(QUIET)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	  ctest --test-dir $(BUILD_SAN) --output-on-failure -j $(JOBS)

# A Release build with warnings as errors (the optimiser finds warnings the
# other builds do not), and its tests.
BUILD_RELEASE ?= build-release
test-release: deps
	cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=ON >/dev/null
	cmake --build $(BUILD_RELEASE) -j $(JOBS) $(QUIET)
	ctest --test-dir $(BUILD_RELEASE) --output-on-failure -j $(JOBS)

# A bounded run of every libFuzzer target (clang only), optimised with the
# sanitizers: FUZZ_SECONDS each (CI: 20), e.g. `make fuzz FUZZ_SECONDS=3600`
# for a long run.  Each starts from its seeds in fuzz/corpus/<target>/ and
# keeps what it finds in build-fuzz/corpus/<target>/ for the next run; a
# crash leaves its input as build-fuzz/crash-* and stops the run.  Each
# target's last line tells the executions it reached (#N ... exec/s).
FUZZ_SECONDS ?= 30
fuzz:
	@QM_WANT_CLANG=1 scripts/install-deps
	CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_WERROR=ON >/dev/null
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets $(QUIET)
	@for f in $(BUILD_FUZZ)/bin/fuzz_*; do \
	  name=$$(basename $$f); echo "== $$name"; mkdir -p $(BUILD_FUZZ)/corpus/$$name; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
	    -artifact_prefix=$(BUILD_FUZZ)/crash-$$name- \
	    $(BUILD_FUZZ)/corpus/$$name $(CURDIR)/fuzz/corpus/$$name 2>$(BUILD_FUZZ)/$$name.log \
	    || { tail -40 $(BUILD_FUZZ)/$$name.log; exit 1; }; \
	  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^#[0-9]+.*DONE" $(BUILD_FUZZ)/$$name.log; \
	done

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_RELEASE)
