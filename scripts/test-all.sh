#!/usr/bin/env bash
# Builds both Windows add-ins, the Linux build and the sanitizer build, then runs every
# test: the Linux suite (which also runs both Windows add-ins under Wine, the 32-bit one
# under the private Wine of setup-wine32.sh, and checks the release's documents), the
# suite again under AddressSanitizer/UndefinedBehaviorSanitizer, and the release bundle
# built twice.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/setup-wine32.sh >/dev/null
bash scripts/build.sh win64 win32 linux linux-asan
ctest --preset linux -j "$(nproc)"
# Wine and the Windows builds were exercised above; the sanitizer run covers our own code.
ctest --preset linux-asan -j "$(nproc)" -LE 'wine|windows'
# The bundle of scripts/release.sh: its files, its sums, a byte-identical second build.
bash tests/release/check_release.sh
