#!/usr/bin/env bash
# Builds the archive fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time
# over a seed corpus that our writer makes, extracting through the real
# posix file system onto a throw-away prefix. Any crash, leak, hang or huge
# allocation fails the run.
#   tests/fuzz.sh [SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out"

CXX="${FUZZ_CXX:-clang++}"
if ! command -v "$CXX" >/dev/null; then
  CXX=clang++-14
fi
# libdeflate as the program has it, so its whole-entry decode is fuzzed too.
common=(-std=c++17 -I. -O1 -g -DSETUP_WITH_LIBDEFLATE)
# The archive layer (its writer among it) and the real posix file system it
# extracts through.
sources=(platform/folders.cc platform/codepage.cc
         platform/posix/posix_file_system.cc platform/posix/claim_existing.cc
         platform/posix/file_error_text.cc platform/posix/folder_names.cc
         platform/posix/host_links.cc platform/posix/posix_file.cc
         platform/posix/posix_find_first.cc platform/posix/posix_folder.cc
         platform/posix/resolved_path.cc platform/posix/share_modes.cc
         platform/posix/prefix.cc platform/posix/windows_path.cc
         platform/posix/host_file_replace.cc
         platform/testing/temp_prefix.cc platform/testing/temp_folder.cc)
for f in archive/*.cc; do [[ $f == *_test.cc ]] || sources+=("$f"); done

# Seeds come from the writer, built with the undefined-behaviour sanitizer
# so that writing them (an empty archive among them) checks the writer too.
"$CXX" "${common[@]}" -fsanitize=undefined -fno-sanitize-recover=undefined \
  tests/fuzz/zlb_seeds.cc archive/zlb_writer.cc -lz -o "$out/zlb_seeds"
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus"
"$out/zlb_seeds" "$out/seeds"

"$CXX" "${common[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  tests/fuzz/zlb_fuzz.cc "${sources[@]}" -l:libdeflate.a -lz -o "$out/zlb_fuzz"

# New inputs go to corpus/, which is kept between runs; seeds are read only.
# The throw-away prefix lives in tmp/ here, so a crash leaves it in the
# build folder, removed by the next run.
rm -rf "$out/tmp"
mkdir -p "$out/tmp"
TMPDIR="$PWD/$out/tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$out/zlb_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$out/seeds"
