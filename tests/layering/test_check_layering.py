#!/usr/bin/env python3
"""The layering check finds exactly the wrong-way includes planted in fixtures/."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_layering  # noqa: E402


class CheckLayeringTest(unittest.TestCase):
    def test_lists_every_wrong_way_include_and_nothing_else(self):
        root = pathlib.Path(__file__).parent / "fixtures"
        self.assertEqual(sorted(check_layering.offences(root)), [
            "base/QVNDataMover.h:1: base includes vector/QVNArray.h (vector)",
            "bench/vector/VectorBench.cpp:1: vector includes dsp/DitherEngine.h (dsp)",
            "plugin/Processor.cpp:3: plugin includes ui/render/Renderer.h (ui/render)",
            "product/WrongWay.h:3: product includes dsp/QVNDelay.h (dsp)",
            "tests/plugin/ProcessorTest.cpp:4: plugin includes ui/controls/Knob.h (ui/controls)",
            "tests/support/dsp/CountingHelper.h:2: dsp includes plugin/IdleTestProcessor.h (plugin)",
            "tools/Tool.cpp:2: tools includes target/EditorEntry.h (target)",
            "ui/controls/Knob.cpp:2: ui/controls includes ui/sk/impl/CairoDevice.h (ui/sk/impl)",
            "ui/editor/menus/Menu.cpp:3: ui/editor/menus includes ui/editor/Editor.h (ui/editor)",
            "ui/text/TKQParagraph.cpp:2: ui/text includes ui/render/TKQComponent.h (ui/render)",
        ])


if __name__ == "__main__":
    unittest.main()
