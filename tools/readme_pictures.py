#!/usr/bin/env python3
"""Makes the README's pictures from the picture tour.

Takes the tour with the built program (or reads a tour already taken) and
keeps three of its stops, halved, as docs/pictures/menu.png, game.png and
map.png. Each is a small PNG of at most 256 colours, so the repository stays
light.

    cmake --build build/play --target Wopple2 game_data
    python3 tools/readme_pictures.py [--program build/play/Wopple2] [--tour build/play/tour]
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# The README's picture, and the tour stop it shows.
PICTURES = [
    ("menu.png", "menu"),
    ("game.png", "game-line-scored"),
    ("map.png", "map-island-selected"),
]
SIZE = (400, 300)
LIMIT = 150 * 1024


def stop_picture(tour, stop):
    found = glob.glob(os.path.join(tour, "[0-9][0-9]-%s.png" % stop))
    if len(found) != 1:
        raise SystemExit("readme_pictures: the tour in %s has no picture of the stop \"%s\"" % (tour, stop))
    return found[0]


def shrink(source, target):
    with Image.open(source) as image:
        small = image.convert("RGB").resize(SIZE, Image.Resampling.LANCZOS)
    # A palette keeps the bright, flat art as it is at a fraction of the size.
    palette = small.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG)
    palette.save(target, optimize=True)
    size = os.path.getsize(target)
    if size > LIMIT:
        raise SystemExit("readme_pictures: %s is %d bytes, more than %d" % (target, size, LIMIT))
    print("%s (%d bytes) from %s" % (target, size, os.path.basename(source)))


def make(tour, output):
    os.makedirs(output, exist_ok=True)
    for name, stop in PICTURES:
        shrink(stop_picture(tour, stop), os.path.join(output, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "play", "Wopple2"), help="the built Wopple2")
    parser.add_argument("--tour", help="a folder of tour pictures already taken (else the tour is taken now)")
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "pictures"), help="where the pictures go")
    args = parser.parse_args()
    if args.tour:
        make(args.tour, args.output)
        return 0
    if not os.path.exists(args.program):
        raise SystemExit("readme_pictures: no program at %s: build it with "
                         "cmake --build build/play --target Wopple2 game_data" % args.program)
    with tempfile.TemporaryDirectory(prefix="wopple-readme-pictures-") as tour:
        subprocess.run([sys.executable, "-B", os.path.join(HERE, "picture_tour.py"), "--program", args.program,
                        "--output", tour, "--timeout", "900"], check=True, stdout=subprocess.DEVNULL)
        make(tour, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
