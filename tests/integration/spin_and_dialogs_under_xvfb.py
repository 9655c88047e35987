#!/usr/bin/env python3
"""Space and the Spin button, and dialogs under a still pointer, played with a
real X hand on a virtual X display, with and without a window manager
(openbox, where installed).

    spin_and_dialogs_under_xvfb.py WOPPLE2 PLAYER_HAND

On the menu, in a window: the pointer is parked where the options' Okay comes
to rest, Alt+O opens them, and a press without moving must press Okay. Two
notices in a row, their Okays on one spot: the first started is in front and
takes the press, then the second's Okay, now under the still pointer, takes the
next. In a Classic round: Space does nothing while the options are in front,
then starts the round; in another round a click on the Spin button does.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import fullscreen_under_xvfb as fullscreen
from accelerated_under_xvfb import fail, on_virtual_display


# The player's hand on the game's window, kept open: each command is answered
# once the X server has it.
class Hand:
    def __init__(self, hand_path, window):
        self.process = subprocess.Popen([hand_path, window], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)

    def __call__(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        while True:
            line = self.process.stdout.readline()
            if not line:
                fail("the hand stopped at: " + command)
            if line.strip() == "done " + command:
                return

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)


# The centre of the actor that the Lua expression finds, once it is shown and
# has stopped moving (dialogs slide in); fails when it never does.
def settled_centre(program, find, seconds=30):
    expression = ('(function() local a = %s if a == nil or not a.visible then return "none" end '
                  'local p, s = a.globalPosition, a.size '
                  'return string.format("%%d %%d", p.x + s.x / 2, p.y + s.y / 2) end)()' % find)
    end = time.time() + seconds
    last = None
    while time.time() < end:
        now = program.ask(expression)
        if now != "none" and now == last:
            return tuple(int(v) for v in now.split())
        last = now
        time.sleep(0.3)
    fail("never shown still: " + find, program.log)


# Holds for a moment, then checks that the expression still gives the value.
def stays(program, expression, value, what):
    time.sleep(1.5)
    answer = program.ask(expression)
    if answer != value:
        fail("%s: %s is %s, not %s" % (what, expression, answer, value), program.log)


def menu_dialogs(program, hand):
    menu = "Screens.MenuScreen"
    okay_of = lambda dialog: '%s:RecursiveFind("%s") and %s:RecursiveFind("%s"):RecursiveFind("OkayButton")' % (
        menu, dialog, menu, dialog)
    # Where the options' Okay comes to rest.
    hand("key alt+o")
    x, y = settled_centre(program, okay_of("OptionsDialog"))
    hand("key Escape")
    program.wait_until('%s:RecursiveFind("OptionsDialog") == nil' % menu, "true")

    # The pointer parked there, the options opened by their key: a press
    # without moving is a press on their Okay.
    hand("move %d %d" % (x, y))
    hand("key alt+o")
    if settled_centre(program, okay_of("OptionsDialog")) != (x, y):
        fail("the options' Okay came to rest elsewhere", program.log)
    hand("press")
    program.wait_until('%s:RecursiveFind("OptionsDialog") == nil' % menu, "true")
    print("the Okay that came under the still pointer took the press")

    # Two notices in a row, one over the other.
    program.ask('(function() StartHelpDialog("First", "The first of two.").name = "FirstNotice" '
                'StartHelpDialog("Second", "The second of two.").name = "SecondNotice" return true end)()')
    first = settled_centre(program, okay_of("FirstNotice"))
    second = settled_centre(program, okay_of("SecondNotice"))
    if first != second:
        fail("the two notices' Okays lie apart: %s and %s" % (first, second), program.log)
    hand("move %d %d" % first)
    hand("press")
    program.wait_until('%s:RecursiveFind("FirstNotice") == nil' % menu, "true")
    if program.ask('%s:RecursiveFind("SecondNotice") ~= nil' % menu) != "true":
        fail("the press went to the notice behind", program.log)
    print("the first notice, in front, took the press on the Okay that both show there")
    hand("press")
    program.wait_until('%s:RecursiveFind("SecondNotice") == nil' % menu, "true")
    print("the second notice's Okay, under the still pointer once the first was gone, took the next")


def spin_by_hand(program, hand):
    game = "Screens.GameScreen"
    spins = '%s:RecursiveFind("spinCountLabel").text' % game
    lever = '%s:RecursiveFind("cocoDropLever").visible' % game

    def new_round():
        program.ask('(function() Players[1].Options["ClassicGame.levelIntroDialog.shown"] = true '
                    'SwitchToScreen("MenuScreen") Debug_StartClassicGame() return true end)()')
        # The lever comes down once the round waits for its first pull.
        program.wait_until('(%s:RecursiveFind("cocoDropLever") ~= nil and %s)' % (game, lever), "true")
        program.wait_until(spins, "0")
        time.sleep(1)

    new_round()
    # Behind the options Space leaves the lever alone.
    hand("key alt+o")
    settled_centre(program, '%s:RecursiveFind("OptionsDialog")' % game)
    hand("key space")
    stays(program, spins, "0", "Space behind the options")
    hand("key Escape")
    program.wait_until('%s:RecursiveFind("OptionsDialog") == nil' % game, "true")
    hand("key space")
    program.wait_until(spins, "1")
    print("Space started the round, and did nothing while the options were in front")

    new_round()
    x, y = settled_centre(program, '%s:RecursiveFind("spinButton")' % game)
    hand("click %d %d" % (x, y))
    program.wait_until(spins, "1")
    print("a click on the Spin button started the round")


def run_one(program_path, hand_path, managed):
    name = "openbox" if managed else "no window manager"
    work = tempfile.mkdtemp(prefix="wopple-spin-")
    manager = fullscreen.start_window_manager(work) if managed else None
    try:
        program = fullscreen.Program(program_path, work, ["-w"], {})
        program.wait_for("Application::Run, First screen draw complete.")
        program.ask('(function() Players[1].Name = "Marina" SetCurrentPlayerFromIndex(1, 1) '
                    'SwitchToScreen("MenuScreen") return true end)()')
        program.wait_until('Screens.MenuScreen:RecursiveFind("optionsButton") ~= nil and '
                           'Screens.MenuScreen:RecursiveFind("optionsButton").visible', "true")
        hand = Hand(hand_path, fullscreen.window_id())
        # The keys go to the window under the pointer where no manager gives the focus.
        hand("move 400 300")
        menu_dialogs(program, hand)
        spin_by_hand(program, hand)
        hand.close()
        program.quit()
        print("%s: played through" % name)
    finally:
        fullscreen.kill_window_manager(manager)
        shutil.rmtree(work, ignore_errors=True)


def under_each_manager(variable):
    """Runs this script again on a display of its own, without a window
    manager and under openbox where it is installed, naming the one in the
    variable; ends this run with the first status that is not 0."""
    managers = ["no-wm"] + (["openbox"] if shutil.which("openbox") else [])
    for manager in managers:
        env = dict(os.environ, **{variable: manager})
        status = subprocess.run(on_virtual_display("1024x768", [sys.executable, "-B"] + sys.argv), env=env).returncode
        if status != 0:
            sys.exit(status)


def main():
    program_path, hand_path = sys.argv[1], sys.argv[2]
    if os.environ.get("VELK_SPIN_ONE"):
        run_one(program_path, hand_path, os.environ["VELK_SPIN_ONE"] == "openbox")
        return
    under_each_manager("VELK_SPIN_ONE")


if __name__ == "__main__":
    main()
