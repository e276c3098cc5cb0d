#!/usr/bin/env bash
# Installs what is missing, builds, and starts a local session over the
# bundled demo BBS in this terminal.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
tools/build.sh
cd demo
exec ../build/lumadex /L "$@"
