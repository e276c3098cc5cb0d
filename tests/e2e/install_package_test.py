#!/usr/bin/env python3
"""What a sysop gets: `cmake --install` into an empty prefix, the manual
pages (clean roff, every keyword the readers know), the installed door
unpacking an archive with the installed lumacmd and lumalist, and the
Debian package cpack makes (its dependencies, its contents, the extracted
door answering /?, lintian finding nothing to say)."""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from tmuxdrive import BUILD, SOURCE, Terminal  # noqa: E402

PROGRAMS = ["lumacmd", "lumadex", "lumalist"]
# installed compressed, as Debian keeps manual pages
PAGES1 = ["lumacmd.1.gz", "lumadex.1.gz", "lumalist.1.gz"]
PAGES5 = ["lanthorn.ctl.5.gz", "lumadex.ctl.5.gz"]
MENU = "Area number, [L]ist, [V]ersion, [Q]uit Lumadex ?"
LEGEND = "<D>=Down <U>=Up <T>=Top <B>=Bottom <enter>=View"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def unpacked_page(gz, folder):
    """An installed page as groff reads it: gunzipped into folder."""
    with gzip.open(gz, "rt", encoding="utf-8") as f:
        text = f.read()
    path = os.path.join(folder, os.path.basename(gz)[:-len(".gz")])
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def install_into(prefix):
    r = run(["cmake", "--install", BUILD, "--prefix", prefix])
    if r.returncode != 0:
        raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)


def listing(folder):
    return sorted(os.listdir(folder))


def read_source(rel):
    with open(os.path.join(SOURCE, rel), encoding="utf-8") as f:
        return f.read()


def tagged_words(page_path):
    """The words of every .TP/.TQ tag of a page: what the page describes
    as an item of its own (a keyword, a value, a variable)."""
    with open(page_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    words = set()
    for i, line in enumerate(lines[:-1]):
        if re.match(r"\.T[PQ]\b", line):
            words |= tag_words(lines[i + 1])
    return words


def tag_words(tag):
    tag = re.sub(r"\\f[BIRP]", " ", tag).replace("\\-", "-")
    tag = re.sub(r"^\.[A-Z]+\s", " ", tag)
    return set(re.findall(r"[A-Za-z0-9_][A-Za-z0-9_.\-]*[A-Za-z0-9_]|[A-Za-z0-9]", tag))


def keyword_paragraphs(page_path):
    """Each top-level .TP item of a page: the words of its tag, and its
    text up to the next item or section (an .RS block inside it, such as
    the list of BBSTYPE values, belongs to it)."""
    with open(page_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    items, depth, current = [], 0, None
    for i, line in enumerate(lines):
        if line.startswith(".RS"):
            depth += 1
        elif line.startswith(".RE"):
            depth -= 1
        elif depth == 0 and (re.match(r"\.(TP|SH|SS)\b", line)):
            current = None
            if line.startswith(".TP") and i + 1 < len(lines):
                current = {"tag": lines[i + 1], "text": []}
                items.append(current)
            continue
        if current is not None:
            current["text"].append(line)
    return [(tag_words(it["tag"]), "\n".join(it["text"])) for it in items]


def owning_package(library_path):
    r = run(["dpkg", "-S", os.path.realpath(library_path)])
    if r.returncode != 0:
        r = run(["dpkg", "-S", library_path])
    if r.returncode != 0:
        return None
    return r.stdout.split(":")[0].strip()


class InstalledLayout(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="luma-prefix-")
        install_into(self.prefix)

    def tearDown(self):
        shutil.rmtree(self.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_programs_pages_and_demo_land_where_a_sysop_looks(self):
        self.assertEqual(listing(self.path("bin")), PROGRAMS)
        for name in PROGRAMS:
            self.assertTrue(os.access(self.path("bin", name), os.X_OK), name)
        self.assertEqual(listing(self.path("share", "man", "man1")), PAGES1)
        self.assertEqual(listing(self.path("share", "man", "man5")), PAGES5)
        self.assertEqual(sorted(listing(self.path("share"))), ["doc", "lumadex", "man"])
        self.assertEqual(listing(self.path("share", "doc", "lumadex")),
                         ["README.md", "SYSOP.md", "changelog.gz", "copyright", "examples"])
        self.assertEqual(listing(self.path("share", "doc", "lumadex", "examples")),
                         ["lumadex-gallery.inetd", "lumadex-gallery.socket", "lumadex-gallery@.service"])
        # the demo BBS as committed, with an empty work folder
        demo = self.path("share", "lumadex", "demo")
        for rel in ["Lanthorn.Ctl", "Lumadex.ctl", "WELCOME.ANS", "LUMAHELP",
                    "ART/COLOR/Files.BBS", "ART/COLOR/COLORS.ANS", "ART/ASCII/Files.BBS",
                    "ART/PACKED/ART.ZIP", "ART/PACKED/PLASMA.LZH", "ART/PACKED/MOTION.ARJ"]:
            self.assertTrue(os.path.isfile(os.path.join(demo, rel)), rel)
        self.assertEqual(listing(os.path.join(demo, "WORK")), [])
        committed = run(["git", "-C", SOURCE, "ls-files", "demo"]).stdout.split()
        committed = [f[len("demo/"):] for f in committed if not f.startswith("demo/WORK/")]
        if committed:
            installed = []
            for root, _, files in os.walk(demo):
                installed += [os.path.relpath(os.path.join(root, f), demo) for f in files]
            self.assertEqual(sorted(installed), sorted(committed))

    def test_every_page_is_clean_roff_and_renders(self):
        for folder, pages in (("man1", PAGES1), ("man5", PAGES5)):
            for page in pages:
                with self.subTest(page=page):
                    p = unpacked_page(self.path("share", "man", folder, page), self.prefix)
                    r = run(["groff", "-man", "-ww", "-z", p])
                    self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
                    text = run(["groff", "-man", "-Tutf8", "-P-cbou", p]).stdout
                    for section in ("NAME", "DESCRIPTION", "SEE ALSO"):
                        self.assertRegex(text, r"(?m)^%s$" % section)

    def test_pages_describe_every_keyword_the_readers_know(self):
        man = os.path.join(SOURCE, "man")
        kit = read_source("kit/kit_config.cpp")
        kit_keywords = set(re.findall(r'key == "([A-Z0-9][A-Z0-9.\-]*)"', kit))
        # the BBSTYPE words: the second field of each row of the BBS types' table
        bbs_types = set(re.findall(r'"([A-Za-z0-9.\-]+)"', " ".join(
            re.findall(r'\{kBbs\w+, \{([^}]*)\}', read_source("kit/drop/bbs_types.cpp")))))
        door_keywords = set(re.findall(r'key == "([A-Z0-9][A-Z0-9.\-]*)"',
                                       read_source("door/door_config.cpp")))
        # the readers are what this test guards: they must still be found
        self.assertTrue({"BBSTYPE", "COMDEVICE", "CHARSET", "SWAPFILENAME"} <= kit_keywords)
        self.assertTrue({"DOOR32", "WC3.0", "OPUS17x", "LINE-A"} <= bbs_types)
        self.assertTrue({"ARCHIVEDIR", "UNPACKER", "AREATABLE", "DESCTABLE"} <= door_keywords)
        for page, names in (("lanthorn.ctl.5", kit_keywords | bbs_types),
                            ("lumadex.ctl.5", door_keywords)):
            described = tagged_words(os.path.join(man, page))
            missing = sorted(names - described)
            self.assertEqual(missing, [], "read by the door but not described in man/%s" % page)
            # each keyword's own item gives its default and an example
            items = keyword_paragraphs(os.path.join(man, page))
            for keyword in sorted(names - bbs_types):
                with self.subTest(page=page, keyword=keyword):
                    own = [text for words, text in items if keyword in words]
                    self.assertTrue(own, "man/%s: %s has no item of its own" % (page, keyword))
                    for part in ("Default", "Example"):
                        self.assertIn(part, own[0], "man/%s: the item of %s gives no %s"
                                      % (page, keyword, part.lower()))
        # every environment setting the door reads, in lumadex(1)
        variables = set()
        for src in glob.glob(os.path.join(SOURCE, "platform", "*.cpp")):
            with open(src, encoding="utf-8") as f:
                variables |= set(re.findall(r'getenv\("([A-Z_]+)"\)', f.read()))
        self.assertIn("COMSPEC", variables)
        missing = sorted(variables - tagged_words(os.path.join(man, "lumadex.1")))
        self.assertEqual(missing, [], "read from the environment but not described in man/lumadex.1")

    def test_installed_door_unpacks_with_the_installed_lumacmd_and_lumalist(self):
        if not shutil.which("unzip"):
            self.skipTest("unzip is not installed")
        bbs = tempfile.mkdtemp(prefix="luma-installed-bbs-")
        self.addCleanup(shutil.rmtree, bbs, True)
        bbs = os.path.join(bbs, "demo")
        shutil.copytree(self.path("share", "lumadex", "demo"), bbs)
        # no COMSPEC, and no build folder on PATH: the door must find the
        # lumacmd beside it, and lumacmd the lumalist beside itself
        path = ":".join(p for p in os.environ.get("PATH", "").split(":")
                        if p and os.path.realpath(p) != os.path.realpath(BUILD))
        t = Terminal("env -u COMSPEC %s /L" % self.path("bin", "lumadex"), bbs, {"PATH": path})
        self.addCleanup(t.close)
        t.log_in()
        t.wait_for(MENU)
        t.type("4")
        t.send("Enter")
        t.wait_for(LEGEND)
        t.type("t")
        t.send("Enter")
        s = t.wait_for("Contents of ART.ZIP", timeout=30)
        t.wait_for_all(["This file automatically generated by Lumadex", "COLORS.ANS"])
        self.assertTrue(os.path.isfile(os.path.join(bbs, "WORK", "NODE0", "Files.BBS")))
        t.type("q")
        t.wait_for(LEGEND)
        t.type("q")
        t.wait_for(MENU)
        t.type("q")
        t.send("Enter")
        self.assertEqual(t.exit_code(), 0)
        self.assertFalse(os.path.exists(os.path.join(bbs, "$$LUMA$$.BAT")))


class DebianPackage(unittest.TestCase):
    def setUp(self):
        for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "dpkg"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        self.out = tempfile.mkdtemp(prefix="luma-deb-")

    def tearDown(self):
        shutil.rmtree(self.out, ignore_errors=True)

    def test_package_has_real_dependencies_and_a_working_door(self):
        r = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                 "-B", self.out])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(os.path.join(BUILD, "CPackConfig.cmake")) as f:
            version = re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', f.read()).group(1)
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        debs = [os.path.basename(p) for p in glob.glob(os.path.join(self.out, "*.deb"))]
        self.assertEqual(debs, ["lumadex_%s_%s.deb" % (version, arch)])
        deb = os.path.join(self.out, debs[0])

        # Depends names the package of every library the door links, as
        # this build found them (ncurses always; ALSA when it was there)
        info = run(["dpkg-deb", "-I", deb]).stdout
        depends = re.search(r"(?m)^ Depends: (.*)$", info)
        self.assertIsNotNone(depends, info)
        depends = {d.split()[0] for d in depends.group(1).split(", ")}
        linked = {}
        for line in run(["ldd", os.path.join(BUILD, "lumadex")]).stdout.splitlines():
            m = re.match(r"\s*(lib(ncursesw|tinfo|asound)\.so\S*) => (\S+)", line)
            if m:
                linked[m.group(1)] = owning_package(m.group(3))
        self.assertTrue(any(k.startswith("libncursesw") for k in linked), linked)
        for soname, package in linked.items():
            with self.subTest(library=soname):
                self.assertIsNotNone(package)
                self.assertIn(package, depends)
        recommends = re.search(r"(?m)^ Recommends: (.*)$", info).group(1).split(", ")
        self.assertEqual(sorted(recommends), ["arc", "arj", "lhasa", "unar", "unzip"])

        contents = run(["dpkg-deb", "-c", deb]).stdout
        for name in ["usr/bin/lumadex", "usr/bin/lumalist", "usr/bin/lumacmd",
                     "usr/share/man/man1/lumadex.1.gz", "usr/share/man/man5/lanthorn.ctl.5.gz",
                     "usr/share/man/man5/lumadex.ctl.5.gz", "usr/share/doc/lumadex/SYSOP.md",
                     "usr/share/doc/lumadex/copyright", "usr/share/doc/lumadex/changelog.gz",
                     "usr/share/lumadex/demo/Lumadex.ctl"]:
            self.assertRegex(contents, r"(?m) \./%s$" % re.escape(name))

        # the door as the package holds it answers /? (its command line
        # options on standard error, as a headless door leaves its screen)
        root = os.path.join(self.out, "root")
        self.assertEqual(run(["dpkg-deb", "-x", deb, root]).returncode, 0)
        cwd = os.path.join(self.out, "empty")
        os.mkdir(cwd)
        r = subprocess.run([os.path.join(root, "usr", "bin", "lumadex"), "/?"], cwd=cwd,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30,
                           env=dict(os.environ, LUMADEX_DISPLAY="none"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Command Line options", r.stderr)
        self.assertIn("/L - Local mode", r.stderr)
        page = unpacked_page(os.path.join(root, "usr", "share", "man", "man5", "lumadex.ctl.5.gz"),
                             self.out)
        self.assertIn("ARCHIVEDIR", run(["groff", "-man", "-Tutf8", "-P-cbou", page]).stdout)

        # the changelog's newest entry is this version: a version raised
        # without an entry would ship an old changelog
        with gzip.open(os.path.join(root, "usr", "share", "doc", "lumadex", "changelog.gz"), "rt") as f:
            self.assertRegex(f.readline(), r"^lumadex \(%s\) " % re.escape(version))

        # Debian's own checks, pedantic ones included: no error, no warning
        self.assertIsNotNone(shutil.which("lintian"), "lintian is not installed (tools/deps.sh installs it)")
        r = run(["lintian", "--pedantic", "--fail-on", "error,warning", deb])
        complaints = [line for line in r.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(complaints, [], r.stdout + r.stderr)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)


if __name__ == "__main__":
    unittest.main()
