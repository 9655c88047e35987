#!/usr/bin/env python3
"""A step taken just as the notice of a failed save drops in goes on once the
notice is answered, played with a real X hand on a virtual X display, with and
without a window manager (openbox, where installed).

    save_notice_under_xvfb.py WOPPLE2 PLAYER_HAND [--pictures DIR]

The player cards' folder cannot be written (VELK_WRITE_FAULT). On a fresh home
the new player signs in and presses Play with Return; the card's save has
failed behind the sign-in, so the notice drops in as it goes, and the player's
next press, meant for Play Quest (Return, or a click on it), comes while it
drops. The notice stays in front of the menu until its Okay is clicked; then
the map comes up. On a home with a named player the menu saves nothing: Alt+P
goes to the map, whose introduction is saved as seen behind it; its Okay
clicked, the notice drops in, and the press meant for the map's Play (Alt+P,
or Return) comes while it drops; after the notice's Okay the round's screen
comes up. Each run tells the player once.
"""

import os
import shutil
import sys
import tempfile
import time

import accelerated_under_xvfb as accelerated
import fullscreen_under_xvfb as fullscreen
from accelerated_under_xvfb import SIGN_IN_WIZARD, fail
from spin_and_dialogs_under_xvfb import Hand, settled_centre, under_each_manager

NOTICE_START = "DIALOG START: screen=%s ; dialog=WoppleSaveFailedDialog\n"
HANDED_BACK = "WoppleApp: what the player pressed as the notice came in"


def cards_folder(work, name):
    return os.path.join(work, name, "data", "Wopple Vevev Documents", "Player Cards")


def started(program, name, cards):
    program.wait_for("Application::Run, First screen draw complete.")
    # The fault must name the folder the program writes its cards to.
    folder = program.ask("Paths.PlayerData").rstrip("/")
    if folder != cards:
        fail("%s: the cards are written to %s, not %s" % (name, folder, cards), program.log)


# Waits for the text in the output as closely as it can (the notice takes 400
# ms to drop in), then does the step at once.
def as_soon_as(program, text, step, seconds=60):
    end = time.time() + seconds
    with open(program.log, errors="replace") as log:
        seen = ""
        while time.time() < end:
            seen += log.read()
            if text in seen:
                step()
                return
            if program.process.poll() is not None:
                break
            time.sleep(0.005)
    fail("not in the program's output: " + text.strip(), program.log)


def screen_name(program):
    return program.ask("Screens.currentScreen.name")


# The notice, once it has come to rest in front of the screen, answered with
# a real click on its Okay.
def notice_answered(program, hand, screen, name, pictures):
    notice = 'Screens.%s:RecursiveFind("WoppleSaveFailedDialog")' % screen
    okay = notice + ' and %s:RecursiveFind("OkayButton")' % notice
    where = ('(function() local a = %s if a == nil or not a.visible then return "none" end '
             'local p, s = a.globalPosition, a.size '
             'return string.format("%%d %%d", p.x + s.x / 2, p.y + s.y / 2) end)()' % okay)
    end = time.time() + 30
    last = None
    while True:
        if "DIALOG DELETE: screen=%s ; dialog=WoppleSaveFailedDialog" % screen in program.text():
            fail("%s: the press meant for the %s answered the notice as it dropped in, and the player stays there" %
                 (name, screen), program.log)
        now = program.ask(where)
        if now != "none" and now == last:
            break
        if time.time() > end:
            fail("%s: the notice never came to rest" % name, program.log)
        last = now
        time.sleep(0.3)
    if screen_name(program) != screen:
        fail("%s: the step went on before the notice was answered" % name, program.log)
    if pictures:
        fullscreen.capture_screen(os.path.join(pictures, name + "-notice.png"))
    hand("click %s" % last)
    program.wait_until(notice + " == nil", "true")
    program.wait_for("DIALOG DELETE: screen=%s ; dialog=WoppleSaveFailedDialog" % screen)


def reached(program, screen, name):
    end = time.time() + 30
    while screen_name(program) != screen:
        if time.time() > end:
            fail("%s: after the notice's Okay the player stays on the %s; the step to the %s is lost" %
                 (name, screen_name(program), screen), program.log)
        time.sleep(0.2)


def told_once(program, screen, name):
    text = program.text()
    if text.count("dialog=WoppleSaveFailedDialog") != 2 or text.count(NOTICE_START % screen) != 1:
        fail("%s: the notice was not shown once, on the %s" % (name, screen), program.log)
    if HANDED_BACK not in text:
        fail("%s: the notice kept no press for the screen" % name, program.log)


# The notice answered on the screen, the step goes on to the next; the run ends.
def goes_on(program, hand, screen, next_screen, name, pictures):
    notice_answered(program, hand, screen, name, pictures)
    reached(program, next_screen, name)
    told_once(program, screen, name)
    hand.close()
    program.quit()


def menu_play_quest(program_path, hand_path, work, manager, step, pictures):
    name = "menu-%s-%s" % (manager, step)
    cards = cards_folder(work, name)
    program = accelerated.Program(program_path, work, name, ["-w"], {"VELK_WRITE_FAULT": "EROFS:" + cards})
    started(program, name, cards)
    accelerated.wait_for_sign_in(program)
    hand = Hand(hand_path, fullscreen.window_id())
    # The keys go to the window under the pointer where no manager gives the focus.
    hand("move 400 300")
    wizard = SIGN_IN_WIZARD
    hand("click %d %d" % settled_centre(program, wizard + ':RecursiveFind("TextBox")'))
    hand("type Ann")
    for page in ["ChoosePicturePage", "HowToPlayPage1", "HowToPlayPage2", "HowToPlayPage3", "ReadyToPlayPage"]:
        hand("click %d %d" % settled_centre(program, wizard + ':RecursiveFind("NextButton")'))
        program.wait_until(wizard + ':RecursiveFind("%s").visible' % page, "true")
    quest = settled_centre(program, 'Screens.MenuScreen:RecursiveFind("playQuestButton")')
    settled_centre(program, wizard + ':RecursiveFind("OkayButton")')

    hand("key Return")
    if step == "Return":
        as_soon_as(program, NOTICE_START % "MenuScreen", lambda: hand("key Return"))
    else:
        as_soon_as(program, NOTICE_START % "MenuScreen", lambda: hand("click %d %d" % quest))
    goes_on(program, hand, "MenuScreen", "MapScreen", name, pictures)
    print("%s: Play Quest pressed as the notice dropped in led to the map after its Okay" % name)


def map_play(program_path, hand_path, work, manager, step, pictures):
    name = "map-%s-%s" % (manager, step.replace("+", ""))
    cards = cards_folder(work, name)
    # A named player who has seen the menu, made headless with cards that can be written.
    home = accelerated.Program(program_path, work, name, ["-w"], {"SDL_VIDEODRIVER": "dummy"})
    home.wait_for("Application::Run, First screen draw complete.")
    home.ask('(function() Players[1].Name = "Robo" Players[1].Options.MenuScreenStats = {seenHelpBlink = true} '
             'SaveData() return true end)()')
    home.quit()

    program = accelerated.Program(program_path, work, name, ["-w"], {"VELK_WRITE_FAULT": "EROFS:" + cards})
    started(program, name, cards)
    program.wait_until('Screens.MenuScreen:RecursiveFind("playQuestButton") ~= nil and '
                       'Screens.MenuScreen:RecursiveFind("playQuestButton").visible and '
                       'Screens.currentScreen.name == "MenuScreen"', "true")
    settled_centre(program, 'Screens.MenuScreen:RecursiveFind("playQuestButton")')
    if "WARNING: Could not save" in program.text():
        fail("%s: the menu saved, so the map's step is not the first to fail" % name, program.log)
    hand = Hand(hand_path, fullscreen.window_id())
    hand("move 400 300")
    hand("key alt+p")
    intro = 'Screens.MapScreen:RecursiveFind("WoppleHelpDialog")'
    intro_okay = settled_centre(program, intro + ' and %s:RecursiveFind("OkayButton")' % intro)
    # The map's buttons have slid in.
    settled_centre(program, 'Screens.MapScreen:RecursiveFind("playButton")')
    if NOTICE_START % "MapScreen" in program.text():
        fail("%s: the notice did not wait behind the introduction" % name, program.log)

    hand("click %d %d" % intro_okay)
    as_soon_as(program, NOTICE_START % "MapScreen", lambda: hand("key " + step))
    goes_on(program, hand, "MapScreen", "GameScreen", name, pictures)
    print("%s: the map's Play pressed as the notice dropped in started the round after its Okay" % name)


def run_one(program_path, hand_path, managed, pictures):
    manager_name = "openbox" if managed else "no-wm"
    work = tempfile.mkdtemp(prefix="wopple-notice-")
    manager = fullscreen.start_window_manager(work) if managed else None
    try:
        # The ways a press comes differ between the two, so that both are played.
        menu_play_quest(program_path, hand_path, work, manager_name, "click" if managed else "Return", pictures)
        map_play(program_path, hand_path, work, manager_name, "Return" if managed else "alt+p", pictures)
    finally:
        fullscreen.kill_window_manager(manager)
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = sys.argv[1:]
    pictures = None
    if "--pictures" in args:
        at = args.index("--pictures")
        pictures = args[at + 1]
        del args[at:at + 2]
        os.makedirs(pictures, exist_ok=True)
    program_path, hand_path = args[0], args[1]
    if os.environ.get("VELK_NOTICE_ONE"):
        run_one(program_path, hand_path, os.environ["VELK_NOTICE_ONE"] == "openbox", pictures)
        return
    under_each_manager("VELK_NOTICE_ONE")


if __name__ == "__main__":
    main()
