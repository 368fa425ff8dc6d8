#!/usr/bin/env bash
# Builds both Windows add-ins, the Linux build and the sanitizer builds, then runs every
# test: the Linux suite (which also runs both Windows add-ins under Wine, the 32-bit one
# under the private Wine of setup-wine32.sh, and checks the release's documents), the
# suite again under AddressSanitizer/UndefinedBehaviorSanitizer, the recalculation on
# threads under ThreadSanitizer, and the release bundle built twice.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/setup-wine32.sh >/dev/null
bash scripts/build.sh win64 win32 linux linux-asan linux-tsan
ctest --preset linux -j "$(nproc)"
# Wine and the Windows builds were exercised above; the sanitizer run covers our own code.
ctest --preset linux-asan -j "$(nproc)" -LE 'wine|windows'
# The ThreadSanitizer build holds only the host, the add-in, the large sheet and the
# host's own tests, of which it runs the recalculation on threads.
ctest --preset linux-tsan
# The bundle of scripts/release.sh: its files, its sums, a byte-identical second build.
bash tests/release/check_release.sh
