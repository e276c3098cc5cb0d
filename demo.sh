#!/usr/bin/env bash
# Installs what is missing, builds the three programs the session runs (the
# door, and lumacmd and lumalist for its archives), and starts a local
# session over the bundled demo BBS in this terminal. ./test.sh builds the
# rest.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
tools/build.sh lumadex lumacmd lumalist
cd demo
# With nothing on its command line the demo has the gallery's search on.
[ $# -gt 0 ] || set -- Gallery.ctl
exec ../build/lumadex /L "$@"
