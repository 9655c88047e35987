import os
import random
import sys
import tempfile
import unittest

from toolpath import TOOLS

sys.path.insert(0, os.path.dirname(os.path.abspath(TOOLS)))

from PIL import Image  # noqa: E402

import readme_pictures  # noqa: E402


class ReadmePicturesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.tour = os.path.join(self.folder.name, "tour")
        self.output = os.path.join(self.folder.name, "pictures")
        os.makedirs(self.tour)

    def take_stop(self, number, stop):
        # Noise: the worst case for the size of a PNG.
        rng = random.Random(number)
        image = Image.frombytes("RGB", (800, 600), bytes(rng.getrandbits(8) for _ in range(800 * 600 * 3)))
        image.save(os.path.join(self.tour, "%02d-%s.png" % (number, stop)))

    def test_each_chosen_stop_becomes_a_small_picture_of_half_the_size_under_its_readme_name(self):
        # A stop whose name only begins like a chosen one is not taken for it.
        self.take_stop(2, "menu-help-options")
        for number, (_, stop) in enumerate(readme_pictures.PICTURES, start=3):
            self.take_stop(number, stop)
        readme_pictures.make(self.tour, self.output)
        self.assertEqual(sorted(name for name, _ in readme_pictures.PICTURES), sorted(os.listdir(self.output)))
        for name, _ in readme_pictures.PICTURES:
            path = os.path.join(self.output, name)
            with Image.open(path) as image:
                self.assertEqual((400, 300), image.size)
            self.assertLessEqual(os.path.getsize(path), readme_pictures.LIMIT)

    def test_a_tour_without_a_chosen_stop_names_the_stop(self):
        self.take_stop(3, "menu")
        with self.assertRaises(SystemExit) as raised:
            readme_pictures.make(self.tour, self.output)
        self.assertIn("game-line-scored", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
