#!/usr/bin/env python3
"""Tests of tools/gen_event_rows.py: the committed table regenerates from the
committed row file, and row files whose counts do not add up are refused.

Run: python3 tools/gen_event_rows_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
sys.path.insert(0, TOOLS)
import gen_event_rows as gen  # noqa: E402

SCRIPT = os.path.join(TOOLS, "gen_event_rows.py")
ROWS = os.path.join(ROOT, "Native", "Conventional", "Application", "EventRows.tsv")
TABLE = os.path.join(ROOT, "Native", "Conventional", "Application", "EventRows.inc")

SAMPLE = "\n".join([
    "# A small row file.",
    "colour\tA\t0x00CDFAFF\t2",
    "colour\tK\t0x20000000\t1",
    "protocol\t2\t1",
    "protocol\t3\t1",
    'row\t0x0200001A\tK\tТревога в зоне "День/Ночь"\t3\tОхранная зона №@[AlarmZoneNumber]\t\t',
    "row\t0x03001120\tA\tТревога\t5\t\t\t@[AlarmZoneNumber] = 19",
    "row\t0x03001120\tA\tТревога\t3\t\t\t",
]) + "\n"


def run(source, target):
    return subprocess.run([sys.executable, SCRIPT, source, target], capture_output=True, text=True)


class GeneratorTest(unittest.TestCase):
    def test_the_committed_table_regenerates_from_the_committed_rows(self):
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "EventRows.inc")
            result = run(ROWS, target)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(target, "rb") as made, open(TABLE, "rb") as committed:
                self.assertEqual(made.read(), committed.read())

    def test_sample_rows_in_file_order_with_their_colours(self):
        rows = gen.parse(SAMPLE)
        self.assertEqual([hex(r.key) for r in rows], ["0x200001a", "0x3001120", "0x3001120"])
        self.assertEqual((rows[0].color, rows[0].source_kind), (0x20000000, 3))
        self.assertEqual(rows[1].predicate, "@[AlarmZoneNumber] = 19")
        text = gen.render(rows)
        self.assertIn('"Тревога в зоне \\"День/Ночь\\""', text)
        self.assertIn("3 descriptors, 2 distinct keys", text)

    def test_files_that_do_not_add_up_are_refused(self):
        cases = {
            "colour count": SAMPLE.replace("colour\tA\t0x00CDFAFF\t2", "colour\tA\t0x00CDFAFF\t3"),
            "code count": SAMPLE.replace("protocol\t3\t1", "protocol\t3\t2"),
            "unknown colour": SAMPLE.replace("\tA\tТревога\t3", "\tZ\tТревога\t3"),
            "unknown protocol": SAMPLE.replace("0x0200001A", "0x0900001A"),
            "source kind": SAMPLE.replace("Тревога\t5", "Тревога\t13"),
            "missing field": SAMPLE.replace("\t@[AlarmZoneNumber] = 19", ""),
            "unknown record": SAMPLE + "rows\t1\n",
            "no rows": "colour\tA\t0x00CDFAFF\t0\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(gen.InputError):
                    gen.parse(text)

    def test_failure_writes_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "rows.tsv")
            target = os.path.join(folder, "rows.inc")
            with open(source, "w", encoding="utf-8") as f:
                f.write(SAMPLE.replace("colour\tK\t0x20000000\t1", "colour\tK\t0x20000000\t5"))
            result = run(source, target)
            self.assertEqual(result.returncode, 1)
            self.assertIn("colour K", result.stderr)
            self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
