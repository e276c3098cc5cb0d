#!/usr/bin/env bash
# Packs some of the demo's own pictures (made by tools/make_demo.py) into the
# archive area demo/ART/PACKED: a ZIP, an LZH and an ARJ, each made by a real
# packer. Run from anywhere; it rewrites the three archives.
#   zip   - Debian's zip
#   LZH   - jlha (Debian's jlha-utils); lhasa, which the door uses to unpack,
#           cannot create archives
#   arj   - Debian's arj
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
art="$root/demo/ART"
out="$art/PACKED"

for tool in zip jlha arj; do
  if ! command -v "$tool" >/dev/null; then
    case "$tool" in
      jlha) pkg=jlha-utils ;;
      *) pkg=$tool ;;
    esac
    echo "make_demo_archives: $tool is missing (apt-get install $pkg)" >&2
    exit 1
  fi
done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# Copies the named pictures into a fresh folder with one fixed time stamp, so
# the archives change only when the pictures do.
collect() {
  local dir="$stage/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp "$art/$f" "$dir/"; done
  touch -t 199406010000 "$dir"/*
  echo "$dir"
}

mkdir -p "$out"
rm -f "$out/ART.ZIP" "$out/PLASMA.LZH" "$out/MOTION.ARJ"

dir="$(collect zip COLOR/COLORS.ANS COLOR/PLASMA01.ANS ASCII/MOUNTAIN.ASC ASCII/DISC.ASC)"
(cd "$dir" && zip -q -X -D "$out/ART.ZIP" COLORS.ANS PLASMA01.ANS MOUNTAIN.ASC DISC.ASC)

dir="$(collect lzh COLOR/PLASMA02.ANS COLOR/PLASMA03.ANS COLOR/PLASMA04.ANS COLOR/PLASMA05.ANS)"
(cd "$dir" && jlha cq "$out/PLASMA.LZH" PLASMA02.ANS PLASMA03.ANS PLASMA04.ANS PLASMA05.ANS >/dev/null)

dir="$(collect arj MOTION/BOUNCE.ANS MOTION/SPINNER.ANS MOTION/TUNE.ANS)"
(cd "$dir" && arj a -y -i "$out/MOTION.ARJ" BOUNCE.ANS SPINNER.ANS TUNE.ANS >/dev/null)

printf '%s\r\n' \
  "ART.ZIP      Colour bars, a plasma study and two ASCII pictures (ZIP)" \
  "PLASMA.LZH   Four more plasma studies (LZH)" \
  "MOTION.ARJ   A bouncing block, a spinner and a tune (ARJ)" \
  "                     (Enter opens an archive; Q comes back here)" > "$out/Files.BBS"
printf 'Archives of our pictures\r\n' > "$out/DIR.BBS"

# Each archive must open with the unpacker the demo names for it.
check="$stage/check"
for a in ART.ZIP PLASMA.LZH MOTION.ARJ; do
  rm -rf "$check" && mkdir -p "$check"
  case "$a" in
    *.ZIP) unzip -qqo "$out/$a" -d "$check" ;;
    *.LZH) (cd "$check" && lhasa xqf "$out/$a") ;;
    *.ARJ) arj x -y -i "$out/$a" "$check" >/dev/null ;;
  esac
  [ -n "$(ls "$check")" ] || { echo "make_demo_archives: $a unpacked to nothing" >&2; exit 1; }
done
ls -l "$out"/*.ZIP "$out"/*.LZH "$out"/*.ARJ
