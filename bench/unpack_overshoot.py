#!/usr/bin/env python3
"""How far an archive bomb gets past ARCHIVEMAXSIZE before the door ends its
unpacker: the real unpackers of the guide (unzip, 7z, lhasa, arj, arc) on
archives made now of zeros (one file of 4 GB; many files of 1 MB), opened
one after another in a local door in tmux under ARCHIVEMAXSIZE 2. A thread
walks the node's work folder without pause while each one unpacks and keeps
the most bytes it saw there (a sample: the true peak may lie a little above
it). The door must say the archive is too big and leave the folder empty.

  bench/unpack_overshoot.py [--bound MB] [--files N] [--only KIND,...]

Prints one line per archive: the peak against the bound, and the ratio."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
from archive_view_test import LEGEND, Bbs, FolderPeak  # noqa: E402
from tmuxdrive import Terminal, binary  # noqa: E402

TOO_BIG = "The archive is too big to unpack .. sorry."
MB = 1 << 20


def stage_files(folder, count, size):
    """count sparse files of size zero bytes each: packers read zeros."""
    os.makedirs(folder)
    names = []
    for i in range(count):
        name = "Z%04d.ANS" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.truncate(size)
        names.append(name)
    return names


def zip_one_big(path, size):
    info = zipfile.ZipInfo("ZEROS.ANS", date_time=(1994, 1, 3, 18, 7, 40))
    info.compress_type = zipfile.ZIP_DEFLATED
    chunk = b"\0" * MB
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        with z.open(info, "w", force_zip64=True) as f:
            for _ in range(size // MB):
                f.write(chunk)


def pack(kind, archive, stage, names):
    """The archive of the staged files by the packer of its kind."""
    if kind == "ZIP":
        subprocess.run(["zip", "-q", "-1", archive] + names, cwd=stage, check=True)
    elif kind == "7Z":
        subprocess.run(["7z", "a", "-bd", "-y", archive] + names, cwd=stage, check=True, stdout=subprocess.DEVNULL)
    elif kind == "LZH":
        subprocess.run(["jlha", "a", archive] + names, cwd=stage, check=True, stdout=subprocess.DEVNULL)
    elif kind == "ARJ":
        subprocess.run(["arj", "a", "-y", archive] + names, cwd=stage, check=True, stdout=subprocess.DEVNULL)
    elif kind == "ARC":
        subprocess.run(["arc", "a", archive] + names, cwd=stage, check=True, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bound", type=int, default=2, help="ARCHIVEMAXSIZE in megabytes")
    ap.add_argument("--files", type=int, default=1000, help="files of 1 MB in the many-file bombs")
    ap.add_argument("--big", type=int, default=4096, help="megabytes of the one-file ZIP")
    ap.add_argument("--other-big", type=int, default=256, help="megabytes of the one-file bombs of other kinds")
    ap.add_argument("--only", default="", help="kinds to run, e.g. ZIP,7Z")
    ap.add_argument("--xfsz-ignored", action="store_true",
                    help="start the door with SIGXFSZ ignored, as a BBS may leave it")
    ap.add_argument("--json", help="write the results here too")
    args = ap.parse_args()
    kinds = ["ZIP", "7Z", "LZH", "ARJ", "ARC"]
    if args.only:
        kinds = [k for k in kinds if k in args.only.upper().split(",")]

    bbs = Bbs()
    work = tempfile.mkdtemp(prefix="luma-bomb-")
    results = []
    try:
        bbs.edit("Lumadex.ctl", lambda t: t + "UNPACKER 7Z 7z x -y -bd -o%2 %1 > NUL\nUSEUNPACKER 7Z .7Z\n"
                 + "LOGFILE %s\n" % bbs.path("door.log"))
        bbs.set_setting("ARCHIVEMAXSIZE", str(args.bound))
        bbs.set_setting("ARCHIVEMAXTIME", "120")
        bombs = []
        if "ZIP" in kinds:
            name = "BIG.ZIP"
            zip_one_big(os.path.join(bbs.packed, name), args.big * MB)
            bombs.append((name, "unzip, one file of %d MB" % args.big))
        one = os.path.join(work, "one")
        names = stage_files(one, 1, args.other_big * MB)
        for kind in kinds[1:] if "ZIP" in kinds else kinds:
            name = "BIG." + kind
            pack(kind, os.path.join(bbs.packed, name), one, names)
            bombs.append((name, "%s, one file of %d MB" % (kind, args.other_big)))
        shutil.rmtree(one)
        stage = os.path.join(work, "stage")
        names = stage_files(stage, args.files, MB)
        for kind in kinds:
            name = "MANY." + kind
            pack(kind, os.path.join(bbs.packed, name), stage, names)
            bombs.append((name, "%s, %d files of 1 MB" % (kind, args.files)))
        shutil.rmtree(stage)
        bbs.add_entries(*("%-12s bomb" % name for name, _ in bombs))

        node = bbs.path("WORK", "NODE0")
        door = binary("lumadex") + " /L"
        if args.xfsz_ignored:
            door = "sh -c \"trap '' XFSZ; exec %s\"" % door
        t = Terminal(door, bbs.dir, bbs.env())
        try:
            t.log_in()
            t.wait_for("Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?")
            t.type("4")
            t.send("Enter")
            t.wait_for(LEGEND)
            for row, (name, what) in enumerate(bombs, start=5):
                os.makedirs(node, exist_ok=True)
                sampler = FolderPeak(node)
                sampler.start()
                t.type("t")
                for _ in range(row - 1):
                    time.sleep(0.15)
                    t.type("d")
                time.sleep(0.15)
                start = time.time()
                t.send("Enter")
                s = t.wait_for(".. sorry.", 180)
                took = time.time() - start
                sampler.stop()
                left = sum(len(f) for _, _, f in os.walk(node))
                verdict = "too big" if TOO_BIG in s else s.strip().split("\n")[-2:]
                with open(bbs.path("door.log"), encoding="latin-1") as f:
                    logged = [line.split(": ", 2)[-1].strip() for line in f if name in line][-1:]
                ratio = sampler.peak / (args.bound * MB)
                print("%-34s peak %8.1f MB against %d MB = %6.1fx  (%s, %.1f s, %d files left; log: %s)"
                      % (what, sampler.peak / MB, args.bound, ratio, verdict, took, left, "".join(logged)), flush=True)
                results.append({"archive": what, "peak_bytes": sampler.peak, "bound_bytes": args.bound * MB,
                                "ratio": ratio, "too_big": TOO_BIG in s, "files_left": left,
                                "logged": "".join(logged)})
                t.send("Enter")
                t.wait_for(LEGEND)
        finally:
            t.close()
    finally:
        bbs.remove()
        shutil.rmtree(work, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
