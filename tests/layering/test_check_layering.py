#!/usr/bin/env python3
"""The layering check finds exactly the wrong-way includes planted in fixtures/, and its layers use what
their CMake targets link."""

import pathlib
import re
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_layering  # noqa: E402

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[2]

# Each layer's library, as its folder's CMakeLists.txt names it (the tools are programs, not one library).
LIBRARIES = {
    "base": "qvn_base", "vector": "qvn_vector", "product": "qvn_product", "dsp": "qvn_dsp", "plugin": "qvn_plugin",
    "ui/sk": "qvn_sk", "ui/text": "qvn_text", "ui/drawing": "qvn_drawing", "ui/render": "qvn_render",
    "ui/layout": "qvn_layout", "ui/controls": "qvn_controls", "ui/sketch": "qvn_sketch", "ui/presets": "qvn_presets",
    "ui/editor": "qvn_editor", "target": "QvnTessaline",
}
LINKS = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)")


def linked_layers(layer):
    """The layers the layer's library links, as (layer, whether its users see it too)."""
    layer_of_library = {library: name for name, library in LIBRARIES.items()}
    text = (SOURCE_ROOT / layer / "CMakeLists.txt").read_text(encoding="utf-8")
    links = []
    for target, arguments in LINKS.findall(text):
        if target != LIBRARIES[layer]:
            continue
        passed_on = True  # a link without a keyword is seen by the users, as a PUBLIC one
        for word in arguments.split():
            if word in ("PUBLIC", "INTERFACE"):
                passed_on = True
            elif word == "PRIVATE":
                passed_on = False
            elif word in layer_of_library:
                links.append((layer_of_library[word], passed_on))
    return links


def passed_on(layer):
    """The layers whose headers a library that links this layer sees."""
    seen = {layer}
    for used, public in linked_layers(layer):
        if public:
            seen |= passed_on(used)
    return seen


def seen_by_build(layer):
    """The layers whose headers the layer's own sources see through CMake's links."""
    seen = {layer}
    for used, _ in linked_layers(layer):
        seen |= passed_on(used)
    return seen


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
            "tests/ui/sketch/SketchTest.cpp:2: ui/sketch includes ui/layout/TKQLayoutComponent.h (ui/layout)",
            "tools/Tool.cpp:2: tools includes target/EditorEntry.h (target)",
            "ui/controls/Knob.cpp:2: ui/controls includes ui/sk/impl/CairoDevice.h (ui/sk/impl)",
            "ui/editor/menus/Menu.cpp:3: ui/editor/menus includes ui/editor/Editor.h (ui/editor)",
            "ui/text/TKQParagraph.cpp:2: ui/text includes ui/render/TKQComponent.h (ui/render)",
            "ui/text/TKQParagraph.cpp:3: ui/text includes plugin/TKQAudioProcessor.h (plugin)",
        ])

    def test_each_layer_may_include_base_and_what_its_library_sees_through_the_build(self):
        for layer in LIBRARIES:
            with self.subTest(layer=layer):
                self.assertEqual(check_layering.ALLOWED[layer], seen_by_build(layer) | {check_layering.BASE})


if __name__ == "__main__":
    unittest.main()
