#!/usr/bin/env python3
"""Makes the game's desktop icons and AppStream metadata from desktop/, gamedef/ and data/.

    desktop_entry.py --source desktop --gamedef gamedef --data data --version 0.0.0.104 --output build/desktop

Writes, into the output folder, "icons/<N>x<N>/apps/<id>.png" for every size of
ICON_SIZES (the window icon's picture) and "<id>.metainfo.xml": the template
with the version, the release date of gamedef/GameDefinition.xml and the
game's description of gamedef/descriptions.txt in every language it has, so
that the Windows games list and the Linux software centre say the same.
"""

import argparse
import os
import re
import subprocess
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamedef import ENGLISH, NEUTRAL, GameDefError, read_descriptions, write_if_changed  # noqa: E402

APP_ID = "example.quillfen.WoppleVevev"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
# The language ids of descriptions.txt as AppStream's language codes.
LANGUAGE_CODES = {1031: "de", 1034: "es", 1036: "fr", 1040: "it", 1043: "nl"}


def release_date(game_definition):
    with open(game_definition, encoding="utf-8") as f:
        found = re.search(r"<ReleaseDate>(\d{4}-\d{2}-\d{2})</ReleaseDate>", f.read())
    if not found:
        raise GameDefError("%s: no <ReleaseDate> of the form YYYY-MM-DD" % game_definition)
    return found.group(1)


def description(texts):
    lines = ["    <p>%s</p>" % escape(texts[ENGLISH])]
    for language, code in sorted(LANGUAGE_CODES.items(), key=lambda item: item[1]):
        lines.append('    <p xml:lang="%s">%s</p>' % (code, escape(texts[language])))
    unnamed = set(texts) - set(LANGUAGE_CODES) - {ENGLISH, NEUTRAL}
    if unnamed:
        raise GameDefError("no language code for the description of %s" % ", ".join(map(str, sorted(unnamed))))
    return "\n".join(lines)


def metainfo(template, texts, version, date):
    values = {"@DESCRIPTION@": description(texts), "@VERSION@": escape(version, {'"': "&quot;"}),
              "@RELEASE_DATE@": date}
    for key, value in values.items():
        if template.count(key) != 1:
            raise GameDefError("the metainfo template must hold %s exactly once" % key)
        template = template.replace(key, value)
    return template.encode("utf-8")


def icon(svg, size):
    result = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg], capture_output=True)
    if result.returncode != 0:
        raise GameDefError("rsvg-convert failed on %s: %s" % (svg, result.stderr.decode(errors="replace").strip()))
    return result.stdout


def build(source, gamedef, data, version, output):
    with open(os.path.join(source, APP_ID + ".metainfo.xml.in"), encoding="utf-8") as f:
        template = f.read()
    texts = read_descriptions(os.path.join(gamedef, "descriptions.txt"))
    date = release_date(os.path.join(gamedef, "GameDefinition.xml"))
    files = {APP_ID + ".metainfo.xml": metainfo(template, texts, version, date)}
    svg = os.path.join(data, "icon", "Icon101.svg")
    for size in ICON_SIZES:
        files[os.path.join("icons", "%dx%d" % (size, size), "apps", APP_ID + ".png")] = icon(svg, size)
    for name, content in files.items():
        path = os.path.join(output, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_if_changed(path, content)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the desktop/ folder")
    parser.add_argument("--gamedef", required=True, help="the gamedef/ folder (description, release date)")
    parser.add_argument("--data", required=True, help="the data/ folder (the art)")
    parser.add_argument("--version", required=True, help="the program's version, such as 0.0.0.104")
    parser.add_argument("--output", required=True, help="the folder to write into")
    args = parser.parse_args()
    try:
        build(args.source, args.gamedef, args.data, args.version, args.output)
    except (GameDefError, OSError) as e:
        print("desktop_entry: error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
