"""The game as `cmake --install` lays it out: the desktop finds it, its
validators accept what it reads, and the program plays from the prefix.

The build passes its folder, cmake, the application id and the
sanitizer suppressions through the environment.
"""

import os
import queue
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import unittest

BUILD = os.environ.get("WOPPLE_BUILD_DIR", "")
CMAKE = os.environ.get("WOPPLE_CMAKE", "cmake")
APP_ID = os.environ.get("WOPPLE_APP_ID", "")
# The program's version, as the game's definition fixes it.
VERSION = "0.0.0.104"
SUPPRESSIONS = os.environ.get("WOPPLE_SDL_SUPPRESSIONS", "")

ICON_SIZES = (16, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Program:
    """The installed program, its output read line by line in the background."""

    def __init__(self, program, home, args):
        env = dict(os.environ)
        env.update({
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "SDL_VIDEODRIVER": "dummy",
            "SDL_AUDIODRIVER": "dummy",
            # The tools' console functions (Debug_AutoPlay).
            "VELK_TOOL_FUNCTIONS": "1",
            # Sanitizer builds: SDL is built without frame pointers, and its
            # screen wrapper outlives SDL_Quit.
            "ASAN_OPTIONS": "fast_unwind_on_malloc=0",
            "LSAN_OPTIONS": "suppressions=" + SUPPRESSIONS,
        })
        env.pop("DISPLAY", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], exist_ok=True)
        # Started from the root folder: nothing of the build is at hand there.
        self.process = subprocess.Popen([program] + args, cwd="/", env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.log = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace")
            self.log.append(line)
            self.lines.put(line)
        self.lines.put(None)

    def send(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def wait_for(self, text, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError("no line with %r within %d s:\n%s" % (text, timeout, "".join(self.log)))
            if line is None:
                raise AssertionError("the program ended (code %s) before a line with %r:\n%s"
                                     % (self.process.wait(), text, "".join(self.log)))
            if text in line:
                return line

    def finish(self, timeout):
        self.process.stdin.close()
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self.reader.join()
        self.process.stdout.close()
        return code


class InstalledGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # In the build folder rather than the system's temporary one: the
        # program of a sanitizer build is large.
        cls.work = tempfile.mkdtemp(prefix="install-test-", dir=BUILD)
        cls.prefix = os.path.join(cls.work, "prefix")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)
        cls.share = os.path.join(cls.prefix, "share")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_program_data_and_desktop_files_are_where_the_desktop_looks(self):
        self.assertTrue(os.access(os.path.join(self.prefix, "bin", "Wopple2"), os.X_OK))
        self.assertTrue(os.path.isfile(os.path.join(self.share, "wopple-vevev", "WoppleQuest.qil")))
        self.assertTrue(os.path.isfile(os.path.join(self.share, "wopple-vevev", "data", "fonts", "DejaVuSans.ttf")))
        for size in ICON_SIZES:
            icon = os.path.join(self.share, "icons", "hicolor", "%dx%d" % (size, size), "apps", APP_ID + ".png")
            self.assertEqual(png_size(icon), (size, size), icon)

        with open(os.path.join(self.share, "applications", APP_ID + ".desktop"), encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        # The program by its installed path, as the prefix given to the install makes it.
        self.assertEqual(entry["Exec"], '"%s"' % os.path.join(self.prefix, "bin", "Wopple2"))
        self.assertEqual(entry["Icon"], APP_ID)
        # The class SDL gives the window, so that the desktop puts the window under this entry.
        self.assertEqual(entry["StartupWMClass"], "Wopple2")
        self.assertIn("Game", entry["Categories"].split(";"))

        with open(os.path.join(self.share, "metainfo", APP_ID + ".metainfo.xml"), encoding="utf-8") as f:
            metainfo = f.read()
        self.assertIn('<release version="%s" date="' % VERSION, metainfo)
        for picture in ("menu", "game", "map"):
            self.assertIn("/docs/pictures/%s.png</image>" % picture, metainfo)

    def test_the_desktop_validators_accept_the_entry_and_the_metadata(self):
        entry = subprocess.run(["desktop-file-validate", os.path.join(self.share, "applications", APP_ID + ".desktop")],
                               capture_output=True, text=True)
        self.assertEqual((entry.returncode, entry.stdout + entry.stderr), (0, ""))
        metainfo = subprocess.run(["appstreamcli", "validate", "--no-net",
                                   os.path.join(self.share, "metainfo", APP_ID + ".metainfo.xml")],
                                  capture_output=True, text=True)
        self.assertEqual(metainfo.returncode, 0, metainfo.stdout + metainfo.stderr)
        # Notes only: no warning, no error.
        self.assertNotRegex(metainfo.stdout, r"(?m)^[WE]:", metainfo.stdout)

    def test_the_installed_program_plays_from_any_folder(self):
        home = os.path.join(self.work, "home")
        program = Program(os.path.join(self.prefix, "bin", "Wopple2"), home, ["--console", "-w", "--log3"])
        try:
            program.send("Players[1].Name = 'Robo'\nSetCurrentPlayerFromIndex(1, 1)\n")
            package = os.path.realpath(os.path.join(self.share, "wopple-vevev", "WoppleQuest.qil"))
            program.wait_for('PhysicsFS resource scanner: "%s"' % package, 120)
            # The splash loads and goes on to the menu by itself; a round starts from there.
            program.wait_for("OnScreenTransition -> WoppleMenuScreen", 180)
            program.send("Debug_AutoPlay(7, { startButton = 'playClassicButton', fastClock = true })\n")
            program.wait_for("OnScreenTransition -> WoppleGameScreen", 120)
            program.wait_for("SetState: SpinWheel", 120)
            program.send("AppQuit()\n")
        finally:
            code = program.finish(120)
        log = "".join(program.log)
        self.assertEqual(code, 0, log)
        self.assertTrue(os.path.isfile(os.path.join(home, "config", "quillfen", "Wopple Vevev", "WoppleQuest.cfg")))

    def test_the_installed_program_tells_its_version(self):
        home = os.path.join(self.work, "version-home")
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        run = subprocess.run([os.path.join(self.prefix, "bin", "Wopple2"), "--version"], cwd="/", env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        self.assertEqual((run.returncode, run.stdout), (0, "Wopple Vevev %s\n" % VERSION))
        self.assertFalse(os.path.exists(home))


if __name__ == "__main__":
    unittest.main()
