#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium (tests/web). Skips, saying so,
# only when the web toolchain cannot be installed on this machine; any other failure fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! scripts/setup-web.sh >/tmp/tiptoe-setup-web.$$.log 2>&1; then
  if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
    cat /tmp/tiptoe-setup-web.$$.log >&2
    rm -f /tmp/tiptoe-setup-web.$$.log
    echo "check: SKIPPED the browser tests: the web toolchain (emscripten, chromium) could not be installed"
    exit 0
  fi
  cat /tmp/tiptoe-setup-web.$$.log >&2
  rm -f /tmp/tiptoe-setup-web.$$.log
  echo "check: the web libraries did not build (see above)" >&2
  exit 1
fi
rm -f /tmp/tiptoe-setup-web.$$.log
page=$(scripts/build-web.sh | tail -1)
cd tests/web
# The lockfile pins every package; puppeteer-core brings no browser of its own.
npm ci --no-audit --no-fund --loglevel=error >/dev/null
export TIPTOE_WEB_PAGE="$page" TIPTOE_WEB_ARTEFACTS="$OLDPWD/build/web/artefacts"
echo "check: browser tests; their picture and measurements go to $TIPTOE_WEB_ARTEFACTS"
timeout 1200 node --test --test-concurrency=1 --test-reporter=spec browser.test.mjs
