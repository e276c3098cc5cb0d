#!/usr/bin/env python3
"""MUSICINTRO on a real socket caller: the door runs on an inherited telnet
socket (DOOR32.SYS comm type 2) and shows one picture with two tunes and a
Delete Line. The caller must receive each tune with the introducer the
setting names (or no tune at all), the Delete Line as the file has it, and
the WAV speaker must record the same notes whatever the caller gets."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from door32_socket_test import TelnetClient, view_first_picture  # noqa: E402

# Our own picture: text, a tune whose M is shared with MF, a line end inside
# the second tune, a real Delete Line with a count, and text after.
TUNE1 = b"MFT240O4L16CDEC"
TUNE2 = b"MB T240 O5\r\nL16 EDC"
PICTURE = (b"\x1b[0;1;33mHEAD\r\n\x1b[" + TUNE1 + b"\x0e\x1b[32mMIDDLE\r\n"
           b"\x1b[7M\x1b[" + TUNE2 + b"\x0e\x1b[0mTAIL\r\n")
# What the caller gets for each setting.
EXPECTED = {
    "M": PICTURE,
    "BAR": PICTURE.replace(b"\x1b[MF", b"\x1b[|MF").replace(b"\x1b[MB", b"\x1b[|MB"),
    "N": PICTURE.replace(b"\x1b[MF", b"\x1b[NMF").replace(b"\x1b[MB", b"\x1b[NMB"),
    "OFF": (b"\x1b[0;1;33mHEAD\r\n\x1b[32mMIDDLE\r\n\x1b[7M\x1b[0mTAIL\r\n"),
}


class MusicIntro(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="luma-musicintro-")
        art = os.path.join(self.dir, "ART", "TUNES")
        os.makedirs(art)
        with open(os.path.join(art, "SONG.ANS"), "wb") as f:
            f.write(PICTURE)
        with open(os.path.join(art, "Files.BBS"), "w") as f:
            f.write("SONG.ANS     Two tunes and a Delete Line\r\n")
        with open(os.path.join(self.dir, "Lumadex.ctl"), "w") as f:
            f.write("CLOSINGSTRING Bye now\nAREATABLE\n 1 ART\\TUNES\nENDAREATABLE\n"
                    "DESCTABLE\n1 Tunes\nENDDESCTABLE\nARCHIVEDIR %s\n" % os.path.join(self.dir, "WORK"))
        os.mkdir(os.path.join(self.dir, "WORK"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_door(self, intro):
        """Shows the picture to a socket caller; returns its bytes and the WAV."""
        with open(os.path.join(self.dir, "Lanthorn.Ctl"), "w") as f:
            f.write("BBSTYPE DOOR32\nBBSPATH %s/\n" % self.dir)
            if intro is not None:
                f.write("MUSICINTRO %s\n" % intro)
        wav = os.path.join(self.dir, "speaker-%s.wav" % intro)
        shown = view_first_picture(self.dir, b"SONG.ANS", TelnetClient, {"LANTHORN_SPEAKER": "wav:" + wav},
                                   prompt_seconds=60)
        with open(wav, "rb") as f:
            sound = f.read()
        return shown, sound

    def test_caller_gets_the_chosen_tunes_and_the_speaker_the_same_notes(self):
        results = {intro: self.run_door(intro) for intro in (None, "M", "BAR", "N", "OFF")}
        plain_shown, plain_sound = results[None]
        self.assertIn(PICTURE, plain_shown, "by default the caller gets the file as it is")
        # a real recording: more than its header, and not all silence
        self.assertGreater(len(plain_sound), 44 + 48000 // 10)
        self.assertTrue(any(plain_sound[44:]))
        for intro in ("M", "BAR", "N", "OFF"):
            shown, sound = results[intro]
            with self.subTest(intro=intro):
                self.assertIn(EXPECTED[intro], shown)
                self.assertIn(b"\x1b[7M", shown, "Delete Line reaches the caller unchanged")
                if intro == "OFF":
                    self.assertNotIn(b"\x0e", shown)
                    self.assertNotIn(b"T240", shown)
                self.assertEqual(sound, plain_sound, "the local speaker plays the same notes")


if __name__ == "__main__":
    unittest.main()
