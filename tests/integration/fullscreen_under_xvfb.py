#!/usr/bin/env python3
"""Full screen, the default of a start, on virtual X displays of two sizes.

    fullscreen_under_xvfb.py WOPPLE2 PLAYER_HAND DEAF_WINDOW_MANAGER [--pictures DIR]

For each display size (1024x768, the picture's own shape, and 1920x1080,
wider), each display (software, and accelerated on Mesa's software OpenGL)
and with and without a window manager (openbox, where installed), the game
starts full screen on the menu; on the wider display it also starts in a
window, goes full screen with Alt+Return, back to the window and to full
screen again (over the options, as full screen takes Alt+Return only while a
dialog shows). The two displays' pictures of the menu must agree. A capture of the whole X screen must hold the
whole menu, scaled to fit and centred (the same picture as the game's own
screenshot, scaled), and a real click on the Options button, where the screen
shows it, must open the options. Under openbox the full-screen window is
iconified (by the window manager, then by the game's own minimise button) and
restored: while iconified the screen shows no menu, and once restored the
whole menu again.

Two window managers that do not answer, on the square display only: openbox
started and terminated before the game, which leaves its word on the root
(the game must cover the screen itself, software display), and one that is
alive but answers no request (the window keeps its size and the game must show
the whole menu in it, accelerated display).

Each combination runs on an X display of its own. Exits 77 (skipped) when no
combination could bring up its display.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

import accelerated_under_xvfb as accelerated
from accelerated_under_xvfb import cancel_sign_in, click_actor, fail, hand, on_virtual_display, wait_for_sign_in

SKIP = 77
SIZES = [(1024, 768), (1920, 1080)]
GAME_WIDTH, GAME_HEIGHT = 800, 600
# The capture and the scaled screenshot are compared at this width, where the
# two scaling filters agree; a cropped or shifted picture differs by far more.
COMPARE_WIDTH = 200
MAX_MEAN_DIFFERENCE = 12.0
# The full-screen window buttons' first, an 18-pixel square 63 pixels in from
# the right and 5 down.
MINIMIZE_BUTTON_CENTRE = (GAME_WIDTH - 63 + 9, 5 + 9)


# The program under its console, as the accelerated display's test runs it,
# and asked what Lua expressions give.
class Program(accelerated.Program):
    def __init__(self, program, work, args, env_extra):
        super().__init__(program, work, "program", args, env_extra)


def capture_screen(path):
    xwd = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
    subprocess.run(["/usr/bin/convert", "xwd:-", path], input=xwd, check=True)
    return Image.open(path).convert("RGB")


# The game's window on the screen: x, y, width, height.
# (A window made again may take a moment to be found.)
def window_area():
    for _ in range(100):
        info = subprocess.run(["xwininfo", "-name", "Wopple Vevev"], capture_output=True, text=True).stdout
        field = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            field[key] = value.strip()
        if "Absolute upper-left X" in field:
            return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]), int(field["Width"]),
                    int(field["Height"]))
        time.sleep(0.1)
    fail("the game's window cannot be found")


def window_centre():
    x, y, width, height = window_area()
    return x + width // 2, y + height // 2


# The game's own screenshot, written after the next draw.
def own_picture(program, path):
    if os.path.exists(path):
        os.remove(path)
    program.ask('(SaveScreenshot("%s") or true)' % path)
    for _ in range(100):
        program.ask("true")
        if os.path.exists(path):
            # It may be seen while still being written.
            try:
                return Image.open(path).convert("RGB")
            except (OSError, SyntaxError):
                pass
    fail("the game wrote no screenshot", program.log)


def mean_difference(first, second):
    return sum(ImageStat.Stat(ImageChops.difference(first, second)).mean) / 3


# Where the game's picture lies on a screen of this size: scaled to fit whole,
# centred, letterboxed where the shapes differ.
def placement(width, height):
    scale = min(width / GAME_WIDTH, height / GAME_HEIGHT)
    shown_width, shown_height = round(GAME_WIDTH * scale), round(GAME_HEIGHT * scale)
    return scale, (width - shown_width) // 2, (height - shown_height) // 2, shown_width, shown_height


# Where the picture lies in the game's window that does not cover the screen:
# the window's own size, the picture fitted and centred in it.
def placement_in_window():
    x, y, width, height = window_area()
    scale, left, top, shown_width, shown_height = placement(width, height)
    return scale, x + left, y + top, shown_width, shown_height


def supporting_window():
    return subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                          text=True).stdout.partition("window id # ")[2].strip()


def start_window_manager(work):
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, HOME=work))
    for _ in range(100):
        if supporting_window():
            return manager
        time.sleep(0.1)
    manager.kill()
    fail("openbox did not come up")


# Openbox started and terminated: it leaves the root naming its window, gone.
def stop_window_manager(manager):
    named = supporting_window()
    manager.terminate()
    manager.wait()
    if supporting_window() != named:
        fail("openbox no longer leaves its word on the root when terminated: this case tests nothing")
    if subprocess.run(["xwininfo", "-id", named], capture_output=True).returncode == 0:
        fail("the window openbox named outlives it")


# The end of a run: whatever manager is still up goes, without a word.
def kill_window_manager(manager):
    if manager:
        manager.kill()
        manager.wait()


def start_deaf_window_manager(path):
    manager = subprocess.Popen([path], stdout=subprocess.PIPE, text=True)
    if manager.stdout.readline().strip() != "managing":
        manager.kill()
        fail("the deaf window manager did not come up")
    return manager


# Waits until a capture of the whole X screen shows the game's own picture,
# scaled to fit and centred; fails when it never does. Gives the placement.
def check_whole(program, name, width, height, own_path, screen_path, where=None):
    scale, left, top, shown_width, shown_height = where or placement(width, height)
    compare_size = (COMPARE_WIDTH, round(COMPARE_WIDTH * shown_height / shown_width))
    # Until the menu has come to rest: its buttons slide in and glow.
    end = time.time() + 60
    difference = None
    while time.time() < end:
        own = own_picture(program, own_path)
        screen = capture_screen(screen_path)
        if own.size != (GAME_WIDTH, GAME_HEIGHT):
            fail("%s: the game's own picture is %s" % (name, own.size), program.log)
        shown = screen.crop((left, top, left + shown_width, top + shown_height))
        difference = mean_difference(shown.resize(compare_size, Image.BILINEAR),
                                     own.resize(compare_size, Image.BILINEAR))
        if difference <= MAX_MEAN_DIFFERENCE:
            break
        time.sleep(1)
    print("%s: the screen's picture differs from the game's by %.1f on average" % (name, difference))
    if difference > MAX_MEAN_DIFFERENCE:
        fail("%s: the screen does not show the whole menu where it should (%dx%d at %d,%d); see %s" %
             (name, shown_width, shown_height, left, top, screen_path), program.log)
    return scale, left, top


# The full-screen window iconified and brought back, twice: iconified by the
# window manager, then by the game's own minimise button (which full screen
# shows at the top right), and each time restored as a task bar does it.
def iconify_and_restore(program, hand_path, name, width, height, work, pictures):
    for how in ["manager", "button"]:
        window = window_id()
        minimised = "(wParam == SIZE_MINIMIZED) == true"
        before = program.text().count(minimised)
        if how == "manager":
            hand(hand_path, window, "iconify")
        else:
            scale, left, top = placement(width, height)[:3]
            root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
            root_id = next(line.split()[3] for line in root.splitlines() if "Window id:" in line)
            x, y = MINIMIZE_BUTTON_CENTRE
            hand(hand_path, root_id, "click %d %d" % (left + round(x * scale), top + round(y * scale)))
        program.wait_for(minimised, before + 1)
        iconified_and_back(program, hand_path, window, "%s-%s" % (name, how), width, height, work, pictures)


# The screen must show no menu while the window is iconified, and the whole
# menu again, scaled and centred, once it is restored: drawn again, at the
# screen's size, by a game that runs on.
def iconified_and_back(program, hand_path, window, name, width, height, work, pictures):
    own = Image.open(os.path.join(work, "own.png")).convert("RGB")
    screen = capture_screen(os.path.join(pictures, name + "-iconified.png"))
    scale, left, top, shown_width, shown_height = placement(width, height)
    compare_size = (COMPARE_WIDTH, round(COMPARE_WIDTH * shown_height / shown_width))
    shown = screen.crop((left, top, left + shown_width, top + shown_height))
    if mean_difference(shown.resize(compare_size, Image.BILINEAR),
                       own.resize(compare_size, Image.BILINEAR)) <= MAX_MEAN_DIFFERENCE:
        fail("%s: the menu still shows while the window is iconified" % name, program.log)
    restored = "(wParam == SIZE_MINIMIZED) == false"
    before = program.text().count(restored)
    hand(hand_path, window, "restore")
    program.wait_for(restored, before + 1)
    if program.process.poll() is not None:
        fail("%s: the program ended when its window was restored" % name, program.log)
    check_whole(program, name, width, height, os.path.join(work, "own.png"),
                os.path.join(pictures, name + "-restored.png"))


# The game's window, as the window manager knows it.
def window_id():
    window = accelerated.window_id()
    if not window:
        fail("the game's window cannot be found")
    return window


# One combination on the X display this process runs on. The manager is
# "no-wm", "openbox", "openbox-gone" (started and terminated before the game)
# or "deaf-wm".
def run_one(program_path, hand_path, deaf_path, width, height, accelerated, manager_name, from_window, pictures):
    name = "%dx%d-%s-%s%s" % (width, height, "accelerated" if accelerated else "software", manager_name,
                              "-from-window" if from_window else "")
    managed = manager_name == "openbox"
    work = tempfile.mkdtemp(prefix="wopple-fs-")
    manager = None
    if manager_name.startswith("openbox"):
        manager = start_window_manager(work)
        if manager_name == "openbox-gone":
            stop_window_manager(manager)
            manager = None
    elif manager_name == "deaf-wm":
        manager = start_deaf_window_manager(deaf_path)
    try:
        args = ([] if accelerated else ["--nohwaccel"]) + (["-w"] if from_window else [])
        env = {"VELK_ALLOW_SOFTWARE_OPENGL": "1"} if accelerated else {}
        program = Program(program_path, work, args, env)
        program.wait_for("Application::Run, First screen draw complete.")
        if accelerated and 'backend="DisplayBackendD3D"' not in program.text():
            program.quit()
            print("%s: SKIPPED, OpenGL cannot be brought up on this X display" % name)
            return False
        if from_window:
            program.wait_for("fullscreen=OFF")
            window = subprocess.run(["xwininfo", "-name", "Wopple Vevev"], capture_output=True, text=True).stdout
            window_id = next(line.split()[3] for line in window.splitlines() if "Window id:" in line)
            hand = subprocess.Popen([hand_path, window_id], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    text=True)
            hand.communicate("move 400 300\nkey alt+Return\n", timeout=30)
        program.wait_for("fullscreen=ON")
        # A fresh home's menu asks the new player to sign in: the whole of it,
        # the wizard's buttons too, must show, and its Cancel take a real click.
        # Once it has dropped in to its place, as the two displays' pictures are compared.
        wait_for_sign_in(program)
        where = placement_in_window() if manager_name == "deaf-wm" else None
        scale, left, top = check_whole(program, name, width, height, os.path.join(work, "own.png"),
                                       os.path.join(pictures, name + ".png"), where)
        if where and "the picture is fitted into it" not in program.text():
            fail("%s: the game did not find its window smaller than the screen" % name, program.log)
        root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
        root_id = next(line.split()[3] for line in root.splitlines() if "Window id:" in line)
        cancel_sign_in(program, hand_path, root_id, scale, left, top)
        if managed and not from_window:
            iconify_and_restore(program, hand_path, name, width, height, work, pictures)

        # A real click where the screen shows the Options button opens the options.
        click_actor(program, hand_path, root_id, 'Screens.MenuScreen:RecursiveFind("optionsButton")', scale, left,
                    top)
        program.wait_until('Screens.MenuScreen:RecursiveFind("OptionsDialog") ~= nil', "true")

        if from_window:
            # Alt+Return, which full screen takes only while a dialog shows,
            # goes back to the window and then to full screen once more.
            for want, done in [("OFF", "UseWindowedScreen FINISHED"), ("ON", "UseFullScreen FINISHED")]:
                before = program.text().count("fullscreen=" + want)
                finished = program.text().count(done)
                hand = subprocess.Popen([hand_path, root_id], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        text=True)
                # The keys go where the pointer is: onto the window, wherever it lies.
                x, y = window_centre()
                hand.communicate("move %d %d\nkey alt+Return\n" % (x, y), timeout=30)
                end = time.time() + 60
                while program.text().count("fullscreen=" + want) <= before and time.time() < end:
                    time.sleep(0.1)
                if program.text().count("fullscreen=" + want) <= before:
                    fail("%s: Alt+Return did not switch to fullscreen=%s" % (name, want), program.log)
                # The next key waits for the new window: one sent while it is
                # being made is lost on a busy machine.
                while program.text().count(done) <= finished and time.time() < end:
                    time.sleep(0.1)
                if program.text().count(done) <= finished:
                    fail("%s: the window for fullscreen=%s was not made" % (name, want), program.log)
            where = placement_in_window() if manager_name == "deaf-wm" else None
            check_whole(program, name, width, height, os.path.join(work, "own.png"),
                        os.path.join(pictures, name + "-again.png"), where)
        program.quit()
        print("%s: the whole menu shows and the click lands" % name)
        return True
    finally:
        kill_window_manager(manager)
        shutil.rmtree(work, ignore_errors=True)


def main():
    program_path, hand_path, deaf_path = sys.argv[1], sys.argv[2], sys.argv[3]
    rest = sys.argv[4:]
    pictures = rest[1] if len(rest) > 1 and rest[0] == "--pictures" else None
    if os.environ.get("VELK_FULLSCREEN_ONE"):
        width, height, display, manager, start = os.environ["VELK_FULLSCREEN_ONE"].split()
        ran = run_one(program_path, hand_path, deaf_path, int(width), int(height), display == "accelerated",
                      manager, start == "window", pictures)
        sys.exit(0 if ran else SKIP)
    # Pictures asked for with --pictures stay; those of a folder of its own go
    # with it, passed or failed.
    own_folder = not pictures
    if own_folder:
        pictures = tempfile.mkdtemp(prefix="wopple-fs-pictures-")
        sys.argv += ["--pictures", pictures]
    try:
        compare_all(program_path, hand_path, deaf_path, pictures)
    finally:
        if own_folder:
            shutil.rmtree(pictures, ignore_errors=True)


def compare_all(program_path, hand_path, deaf_path, pictures):
    os.makedirs(pictures, exist_ok=True)
    managers = ["no-wm"] + (["openbox"] if shutil.which("openbox") else [])
    ran = 0
    runs = [(width, height, display, manager, "fullscreen") for width, height in SIZES
            for display in ["software", "accelerated"] for manager in managers]
    runs += [(1920, 1080, display, "no-wm", "window") for display in ["software", "accelerated"]]
    if "openbox" in managers:
        runs.append((1024, 768, "software", "openbox-gone", "fullscreen"))
    runs.append((1024, 768, "accelerated", "deaf-wm", "fullscreen"))
    for width, height, display, manager, start in runs:
        env = dict(os.environ, VELK_FULLSCREEN_ONE="%d %d %s %s %s" % (width, height, display, manager, start))
        status = subprocess.run(on_virtual_display("%dx%d" % (width, height), [sys.executable, "-B"] + sys.argv),
                                env=env).returncode
        if status == 0:
            ran += 1
        elif status != SKIP:
            sys.exit(status)
    if not ran:
        print("SKIPPED: no display could be brought up")
        sys.exit(SKIP)
    # The two displays show one picture.
    for width, height in SIZES:
        for manager in managers:
            names = ["%dx%d-%s-%s.png" % (width, height, display, manager) for display in ["software", "accelerated"]]
            paths = [os.path.join(pictures, name) for name in names]
            if not all(os.path.exists(path) for path in paths):
                continue
            size = (COMPARE_WIDTH * 2, COMPARE_WIDTH * 2 * height // width)
            software, accelerated = (Image.open(path).convert("RGB").resize(size, Image.BILINEAR) for path in paths)
            difference = mean_difference(software, accelerated)
            print("%s and %s differ by %.1f on average" % (names[0], names[1], difference))
            if difference > MAX_MEAN_DIFFERENCE:
                fail("the two displays show different pictures in full screen: %s, %s" % tuple(paths))


if __name__ == "__main__":
    main()
