#!/usr/bin/env bash
# Fuzzes every reader of outside bytes: builds the targets of fuzz/ with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/ and
# runs each for SECONDS (default 60), starting from seeds made of the tests'
# fixtures and the stored corpus. What it finds (crashing inputs and a log per
# target) goes into fuzz-findings/, which git ignores; a finding fixed belongs
# in tests/fuzz-corpus/<target>/ so that ./test.sh replays it from then on.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# ZV_JOBS caps the build's parallel compiles, ZV_FUZZ_PARALLEL how many targets
# run at once (default 1). run.sh and test.sh never need any of this.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-60}"
shift || true
source scripts/setup.sh
zv_install_packages

# clang with its libFuzzer and sanitizer runtimes.
have_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}
if ! have_fuzzer; then
  echo "Installing clang and its fuzzing runtime"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang
  major="$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "libclang-rt-${major}-dev" || true
  have_fuzzer || { echo "clang cannot build libFuzzer programs" >&2; exit 1; }
fi

build="build-fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON \
    -DZV_UNITY_BUILD="${ZV_UNITY_BUILD:-ON}"
fi
cmake --build "$build" --parallel "${ZV_JOBS:-$(nproc)}" --target zv_fuzz_all

# Every target fuzz/FuzzTargets.h declares, unless names are given.
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^ *X(\([a-z0-9_]*\)).*/\1/p' fuzz/FuzzTargets.h)
fi

# Seeds: the stored corpus and the tests' fixtures, by the kind of bytes each
# target reads.
seeds="$build/seeds"
rm -rf "$seeds"
for t in "${targets[@]}"; do
  mkdir -p "$seeds/$t"
  for f in tests/fuzz-corpus/"$t"/*; do
    [ -f "$f" ] || continue
    case "$f" in
      # Packed inputs (deep nestings) are stored packed; libFuzzer cuts them to its length cap.
      *.gz) gzip -dc "$f" >"$seeds/$t/$(basename "${f%.gz}")" ;;
      *) cp "$f" "$seeds/$t/" ;;
    esac
  done
done
python3 - "$seeds" <<'EOF'
import glob, io, os, sys, zipfile
seeds = sys.argv[1]
def put(target, name, data):
    d = os.path.join(seeds, target)
    if os.path.isdir(d) and len(data) <= 16384:
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
def read(p):
    with open(p, "rb") as f:
        return f.read()
def case_input(p):
    # Upgrade fixtures are cases: the document under <input> is the seed.
    import xml.etree.ElementTree as ET
    try:
        inp = ET.parse(p).getroot().find("input")
        if inp is not None and len(inp):
            return ET.tostring(inp[0])
    except ET.ParseError:
        pass
    return read(p)
# Archives: each fixture project zipped, deflated and stored.
for project in sorted(glob.glob("tests/*/data/projects/*/")):
    for method, tag in ((zipfile.ZIP_DEFLATED, "deflated"), (zipfile.ZIP_STORED, "stored")):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", method) as z:
            for dp, dn, fn in sorted(os.walk(project)):
                for n in sorted(fn):
                    p = os.path.join(dp, n)
                    z.write(p, os.path.relpath(p, project))
        name = "fixture-%s-%s.zip" % (os.path.basename(project.rstrip("/")), tag)
        for t in ("zip_buffer", "zip_file", "project_open"):
            put(t, name, buf.getvalue())
for p in sorted(glob.glob("tests/*/data/upgrade/page/*.xml") + glob.glob("tests/*/data/upgrade/chain/*.xml")
                + glob.glob("tests/*/data/tree/*.xml")):
    put("page_xml", "fixture-" + os.path.basename(p), case_input(p))
for p in sorted(glob.glob("tests/*/data/upgrade/index/*.xml")):
    put("index_xml", "fixture-" + os.path.basename(p), b"\x00" + case_input(p))
for p in sorted(glob.glob("tests/*/data/**/*.ini", recursive=True)):
    put("ini", "fixture-" + os.path.basename(p), read(p))
    put("language_table", "fixture-" + os.path.basename(p), read(p))
for p in sorted(glob.glob("tests/*/data/**/*.zvo", recursive=True) + glob.glob("tests/*/data/**/*.json", recursive=True)):
    put("options", "fixture-" + os.path.basename(p), read(p))
    put("secured_settings", "fixture-" + os.path.basename(p), b"\x01" + read(p))
EOF

findings="$root/fuzz-findings"
mkdir -p "$findings"
# Leak checks stay off: Qt keeps process-wide caches that would be reported
# as leaks of whichever input first made them.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

run_target() {
  local t="$1"
  local corpus="$build/corpus/$t"
  mkdir -p "$corpus" "$findings/$t"
  # A target's dictionary of names, when it has one, and its length cap.
  # A dictionary may take in others ("# with: NAME.dict" lines): libFuzzer reads one file.
  local extra=(-max_len=16384)
  if [ -f "fuzz/$t.dict" ]; then
    local dict="$build/dicts/$t.dict"
    mkdir -p "$build/dicts"
    cat "fuzz/$t.dict" >"$dict"
    local with
    for with in $(sed -n 's/^# with: *//p' "fuzz/$t.dict"); do cat "fuzz/$with" >>"$dict"; done
    extra=(-dict="$dict" -max_len=4000)
  fi
  echo "fuzzing $t for ${seconds}s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 "${extra[@]}" \
    -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/$t/" "$corpus" "$seeds/$t" \
    >"$findings/$t.log" 2>&1 || true
}

parallel="${ZV_FUZZ_PARALLEL:-1}"
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

echo
printf '%-18s %12s %8s %8s %8s %s\n' target executions exec/s cov ft findings
status=0
for t in "${targets[@]}"; do
  log="$findings/$t.log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
  ft="$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
  rate="$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
  found="$(find "$findings/$t" -type f | wc -l)"
  printf '%-18s %12s %8s %8s %8s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$found"
  if [ "$found" -ne 0 ]; then status=1; fi
done
exit $status
