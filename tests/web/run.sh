#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the browser pages (scripts/build-web.sh, which installs what is
# missing, here with chromium and the test's Python modules) and runs the
# browser tests against the native build folder given as $1.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=${1:-build-dev}
TU_WEB_EXTRA_PACKAGES="chromium python3-websocket python3-pil" scripts/build-web.sh "$native/web-pages"
exec /usr/bin/python3 tests/web/test_pages.py "$native/web-pages" "$native"
