#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium (tests/web). Skips, saying so,
# only when the web toolchain cannot be installed on this machine; any other failure fails.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
scripts/setup-web.sh >"$log" 2>&1 || status=$?
if [ "$status" -eq 3 ]; then
  cat "$log" >&2
  echo "check: SKIPPED the browser tests: the web toolchain could not be installed on this machine (see above)"
  exit 0
elif [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "check: the web toolchain's libraries did not build (see above)" >&2
  exit 1
fi
page=$(scripts/build-web.sh | tail -1)
cd tests/web
# The lockfile pins every package; puppeteer-core brings no browser of its own.
npm ci --no-audit --no-fund --loglevel=error >/dev/null
export TIPTOE_WEB_PAGE="$page" TIPTOE_WEB_ARTEFACTS="$OLDPWD/build/web/artefacts"
echo "check: browser tests; their picture and measurements go to $TIPTOE_WEB_ARTEFACTS"
timeout 1200 node --test --test-concurrency=1 --test-reporter=spec browser.test.mjs
