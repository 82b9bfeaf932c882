#!/usr/bin/env python3
"""The layering check fails on wrong includes and passes on a tree that keeps its layers."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SCRIPT = REPO / "scripts" / "check_layers"
LAYER_FOLDERS = ("engine", "platform", "game", "app", "server")


def run(root):
    result = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True,
                            text=True, check=False)
    return result.returncode, result.stdout.splitlines()


def write(root, path, text):
    target = root / path
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(text, encoding="utf-8")


# A small tree that keeps its layering: board builds on core; every folder may use services.
FIXTURE = {
    "engine/scene/scene.hpp": '#include <vector>\n#include "engine/core/math.hpp"\n',
    "engine/core/math.hpp": "#pragma once\n",
    "platform/android/side.hpp": '#include "engine/core/math.hpp"\n',
    "game/core/CMakeLists.txt": "wumble_library(core\n  SOURCES bus.cpp\n"
                                "  DEPS wumble_engine_scene)\n",
    "game/core/bus.hpp": '#include "engine/scene/scene.hpp"\n#include "bus_detail.hpp"\n',
    "game/board/CMakeLists.txt": "# The board.\nwumble_library(board\n  SOURCES board.cpp\n"
                                 "  DEPS wumble_core wumble_platform_android)\n",
    "game/board/board.cpp": '#include "game/board/board.hpp"\n#include "game/core/bus.hpp"\n'
                            '#include "game/services/ads.hpp"\n'
                            '#include "platform/android/side.hpp"\n',
    "game/services/CMakeLists.txt": "wumble_library(services SOURCES ads.cpp)\n",
    "game/services/ads.hpp": "#pragma once\n",
    "app/main.cpp": '#include "game/board/board.hpp"\n#include "engine/core/math.hpp"\n',
    "server/main.cpp": '#include "server/store.hpp"\n#include "engine/core/math.hpp"\n',
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="check_layers_"))
        self.addCleanup(shutil.rmtree, self.root)

    def make_fixture(self):
        for path, text in FIXTURE.items():
            write(self.root, path, text)

    def test_fixture_that_keeps_its_layers_passes(self):
        self.make_fixture()
        self.assertEqual(run(self.root), (0, []))

    def test_each_wrong_include_is_reported_with_its_line(self):
        cases = [
            ("engine includes game", "engine/scene/scene.cpp", '#include "game/core/bus.hpp"',
             "engine/ must not include game/core/bus.hpp"),
            ("engine includes platform", "engine/scene/scene.cpp",
             '#include "platform/android/side.hpp"', "engine/ must not include platform/"),
            ("platform includes game", "platform/android/side.cpp", '#include "game/core/bus.hpp"',
             "platform/ must not include game/core/bus.hpp"),
            ("game includes app", "game/board/board.hpp", '#include "app/console.hpp"',
             "game/ must not include app/console.hpp"),
            ("server includes game", "server/main.cpp", '  #  include "game/core/bus.hpp"',
             "server/ must not include game/core/bus.hpp"),
            ("core includes board, which it does not build on", "game/core/bus.cpp",
             '#include "game/board/board.hpp"',
             "game/core must not include game/board/board.hpp (game/core/CMakeLists.txt does "
             "not build on game/board)"),
            ("a folder without a CMakeLists.txt builds on nothing", "game/loose/x.cpp",
             '#include "game/core/bus.hpp"', "game/loose must not include game/core/bus.hpp"),
        ]
        for what, path, line, expected in cases:
            with self.subTest(what):
                shutil.rmtree(self.root)
                self.root.mkdir()
                self.make_fixture()
                write(self.root, path, "// a file\n" + line + "\n")
                code, lines = run(self.root)
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(path + ":2: "), lines[0])
                self.assertIn(expected, lines[0])

    def test_planted_include_in_a_copy_of_the_source_tree_fails(self):
        for folder in LAYER_FOLDERS:
            if (REPO / folder).is_dir():
                shutil.copytree(REPO / folder, self.root / folder)
        self.assertEqual(run(self.root), (0, []), "the copy keeps the source tree's layering")
        planted = self.root / "engine" / "scene" / "scene.cpp"
        planted.write_text(planted.read_text(encoding="utf-8") +
                           '\n#include "game/board/merge_house.hpp"\n', encoding="utf-8")
        code, lines = run(self.root)
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("engine/scene/scene.cpp:", lines[0])
        self.assertIn("must not include game/board/merge_house.hpp", lines[0])

    def test_a_folder_that_is_no_repository_is_refused(self):
        code, lines = run(self.root)
        self.assertEqual((code, lines), (2, []))


if __name__ == "__main__":
    unittest.main()
