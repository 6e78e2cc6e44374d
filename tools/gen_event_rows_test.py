#!/usr/bin/env python3
"""Tests of tools/gen_event_rows.py over a small hand-made row list.

Run: python3 tools/gen_event_rows_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_event_rows as gen  # noqa: E402

SAMPLE = '''# Something else

| Letter | Colour (RGB) | Descriptors |
|---|---|---|
| A | #000000 | 999 |

# Event descriptor rows

| Letter | Colour (RGB) | Descriptors |
|---|---|---|
| A | #FFFACD | 7 |
| B | #EFF480 | 7 |
| K | the special value 0x20000000: the display's default colour | 1 |

| Tag | Source template | Additional-text template |
|---|---|---|
| zone | "Охранная зона №@[AlarmZoneNumber]" | empty |
| user | empty | "Хозорган №@[AlarmZoneNumber]" |

Protocol 2 descriptors (2 codes):

| Code | Text | Colour | Templates |
|---|---|---|---|
| 1A | "Тревога в зоне "День/Ночь"" | K | zone |
| 4001 | several descriptors (below) | | |

Protocol 3 descriptors (Contact ID, 3 codes):

| Code | Text | Colour | Templates |
|---|---|---|---|
| 1120 | several descriptors (below) | | |
| 1350 | several descriptors (below) | | |
| 6614 | several descriptors (below) | | |

Protocol 4 descriptors (2 codes, one descriptor each). In the ranges, n = (code mod 8) + 1:

| Codes | Text | Colour | Source template | Additional-text template |
|---|---|---|---|---|
| 46-47 | "Неисправность зоны" | B | "Охранная зона №1" to "Охранная зона №8" (n) | "Хозорган №" and n |

| Zone number N | Module named in the source template |
|---|---|
| 19 | the module of device type 54 |
| 83 | the keypad module of device type 47 (`SourceKind` 6) |
| 113 | the module of device type 87, followed by " / GSM №1" |

- Protocol 2, 4001: no predicate, "Неисправность коммуникатора", B, user; then no predicate, "Неисправность коммуникатора", B, no templates.
- 1120: zone 19, 83 (in this order), the text Тревога с клавиатуры "Нападение" (the inner quotation marks are part of it), B, module; predicate "@[AlarmGroupNumber] = 0", the same text, B, source "Хозорган№@[AlarmZoneNumber]", additional text "Хозорган №@[AlarmZoneNumber]"; no predicate, "Тревога", A, zone.
- 1350: the fifteen descriptors of the table after this list.
- 6614: no predicate, "Уровень GSM сигнала", A, additional text "Уровень GSM @[AlarmZoneNumber]"; zone 0, 1, "Уровень GSM сигнала", A, additional texts "0%", "20%" in that order; no source template.

| # | 1350 predicate | 1350 text, colour, source |
|---|---|---|
| 1 | none | "Ошибка связи", A, empty |
| 2 | zone 113, group 0 | "Неисправность коммуникатора", A, "GSM №1" |
| 3 | zone 113 | the same, A, module |
'''


def parse(text):
    return gen.Parser(gen.section(text)).parse()


class GeneratorTest(unittest.TestCase):
    def test_sample_rows_in_table_order(self):
        rows = parse(SAMPLE)
        self.assertEqual(len(rows), 15)
        self.assertEqual([hex(r.key) for r in rows[:3]], ["0x200001a", "0x2004001", "0x2004001"])

        first = rows[0]
        self.assertEqual(first.text, 'Тревога в зоне "День/Ночь"')  # inner quotes kept
        self.assertEqual(first.color, 0x20000000)
        self.assertEqual(first.source, "Охранная зона №@[AlarmZoneNumber]")
        self.assertEqual(first.source_kind, 3)

        self.assertEqual((rows[1].aux, rows[1].source_kind, rows[1].color), ("Хозорган №@[AlarmZoneNumber]", 2, 0x0080F4EF))
        self.assertEqual((rows[2].source, rows[2].aux), ("", ""))

        r1120 = [r for r in rows if r.key == 0x03001120]
        self.assertEqual([r.predicate for r in r1120],
                         ["@[AlarmZoneNumber] = 19", "@[AlarmZoneNumber] = 83", "@[AlarmGroupNumber] = 0", ""])
        self.assertEqual(r1120[0].text, 'Тревога с клавиатуры "Нападение"')
        self.assertEqual(r1120[2].text, r1120[0].text)
        self.assertEqual([r.source for r in r1120[:2]],
                         ["Pardel №@[AlarmGroupNumber]", "Jorral №@[AlarmGroupNumber]"])
        self.assertEqual([r.source_kind for r in r1120[:2]], [5, 6])
        self.assertEqual(r1120[2].source, "Хозорган№@[AlarmZoneNumber]")

        r1350 = [r for r in rows if r.key == 0x03001350]
        self.assertEqual([r.predicate for r in r1350],
                         ["", "(@[AlarmZoneNumber] = 113) and (@[AlarmGroupNumber] = 0)", "@[AlarmZoneNumber] = 113"])
        self.assertEqual(r1350[2].text, "Неисправность коммуникатора")
        self.assertEqual(r1350[2].source, "Norvath №@[AlarmGroupNumber] / GSM №1")

        r6614 = [r for r in rows if r.key == 0x03006614]
        self.assertEqual([r.aux for r in r6614], ["Уровень GSM @[AlarmZoneNumber]", "0%", "20%"])
        self.assertEqual([r.source for r in r6614], ["", "", ""])

        r4 = [r for r in rows if r.key >> 24 == 4]
        self.assertEqual([(r.source, r.aux) for r in r4],
                         [("Охранная зона №7", "Хозорган №7"), ("Охранная зона №8", "Хозорган №8")])

    def test_rendered_fragment_escapes_quotes_and_names_no_source(self):
        text = gen.render(parse(SAMPLE))
        self.assertIn('"Тревога в зоне \\"День/Ночь\\""', text)
        self.assertIn("15 descriptors, 7 distinct keys", text)
        self.assertTrue(text.startswith("// Generated by tools/gen_event_rows.py"))

    def test_inconsistent_lists_are_refused(self):
        cases = {
            "colour count": SAMPLE.replace("| A | #FFFACD | 7 |", "| A | #FFFACD | 8 |"),
            "code count": SAMPLE.replace("(Contact ID, 3 codes)", "(Contact ID, 4 codes)"),
            "unknown tag": SAMPLE.replace('| K | zone |', '| K | zones |'),
            "unknown colour": SAMPLE.replace('"Ошибка связи", A, empty', '"Ошибка связи", Z, empty'),
            "missing item": SAMPLE.replace("- 1350: the fifteen descriptors of the table after this list.\n", ""),
            "item without row": SAMPLE.replace("| 6614 | several descriptors (below) | | |\n", "")
                                     .replace("(Contact ID, 3 codes)", "(Contact ID, 2 codes)"),
            "module unknown": SAMPLE.replace("| 19 | the module of device type 54 |", "| 19 | the module of device type 99 |"),
            "unreadable clause": SAMPLE.replace("then no predicate,", "then maybe no predicate,"),
            "same without text": SAMPLE.replace("| 1 | none | \"Ошибка связи\", A, empty |", "| 1 | none | the same, A, empty |"),
            "no lists": "# Event descriptor rows\n\nNothing here.\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(gen.InputError):
                    parse(text)

    def test_failure_writes_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "rows.md")
            target = os.path.join(folder, "rows.inc")
            with open(source, "w", encoding="utf-8") as f:
                f.write(SAMPLE.replace("| B | #EFF480 | 7 |", "| B | #EFF480 | 5 |"))
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_event_rows.py")
            result = subprocess.run([sys.executable, script, source, target], capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            self.assertIn("colour B", result.stderr)
            self.assertFalse(os.path.exists(target))

            with open(source, "w", encoding="utf-8") as f:
                f.write(SAMPLE)
            result = subprocess.run([sys.executable, script, source, target], capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(target, encoding="utf-8") as f:
                self.assertEqual(f.read().count("\n{0x"), 15)


if __name__ == "__main__":
    unittest.main()
