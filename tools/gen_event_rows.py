#!/usr/bin/env python3
"""Builds the event descriptor rows of the workbench from their written lists.

Usage: tools/gen_event_rows.py <row lists text> [<output .inc>]

The input is a Markdown text that holds the event descriptor row lists: the
colour letters, the template tags, one code table per protocol, the ranged
table of protocol 4, the zone-to-module table, the list of codes with several
descriptors and the two-column table of codes 1350 and 3350. When the text
holds a heading "Event descriptor rows", only that section is read.

The output is a C++ fragment of TVfhEventDescriptor initialisers in table
order, included by Native/Conventional/Application/Descriptors.cpp. The script
checks the totals that the lists state (descriptors per colour, codes per
protocol) and fails without writing anything when a list does not add up or
a line cannot be read.
"""

import collections
import re
import sys

# Model names of the module templates. They must equal the model names of the
# device descriptor table (Descriptors.cpp); a unit test compares them.
MODULE_MODEL_NAMES = {
    47: "Jorral",
    54: "Pardel",
    55: "Mirvane",
    56: "Lormand",
    57: "Istrin",
    66: "Kalvet",
    87: "Norvath",
}
# The panel that sits as a slave on the bus of another panel.
SLAVE_PANEL_MODEL_NAME = "Cordane"
# The radio expander variant with its own mains supply and battery; it has no
# device type of its own in the descriptor table.
SUPPLIED_RADIO_EXPANDER_MODEL_NAME = "Istrin-220"

ZONE_VAR = "@[AlarmZoneNumber]"
GROUP_VAR = "@[AlarmGroupNumber]"

# SourceKind values: 0 group, 1 keypad, 2 key holder, 3 zone, 4 communicator,
# 5 device or system, 6 keypad module, 7 battery, 8 output, 9 mains supply,
# 10 monitoring-station key, 11 tamper, 12 link channel.
TAG_SOURCE_KINDS = {
    "": 5,
    "zone": 3,
    "group+user": 0,
    "group": 0,
    "user": 2,
    "output": 8,
    "mains": 9,
    "tamper": 11,
    "battery": 7,
    "battery#": 7,
    "keypad": 1,
    "keypad+user": 1,
    "reader": 1,
    "version": 5,
    "module+version": 5,
    "communicator#": 4,
    "line#": 12,
    "line-zone": 12,
    "gsm#": 12,
    "radio#": 12,
    "radio-zone": 12,
    "key": 10,
}


class InputError(Exception):
    pass


Row = collections.namedtuple(
    "Row", "key color text source_kind source aux predicate")


def fail(message, line=None):
    if line is not None:
        message += ": " + line.strip()
    raise InputError(message)


def unquote(cell):
    """A cell "…" with the outer pair removed; inner quotation marks stay."""
    cell = cell.strip()
    if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
        fail("expected a quoted text", cell)
    return cell[1:-1]


def table_cells(line):
    line = line.strip()
    if not (line.startswith("|") and line.endswith("|")):
        return None
    return [c.strip() for c in line[1:-1].split("|")]


def is_rule(cells):
    return all(re.fullmatch(r":?-+:?", c) for c in cells if c)


def read_table(lines, start):
    """Rows of the table whose header is at lines[start], and the index after it."""
    rows = []
    i = start + 1
    if i >= len(lines) or not is_rule(table_cells(lines[i]) or ["x"]):
        fail("table without rule line", lines[start])
    i += 1
    while i < len(lines):
        cells = table_cells(lines[i])
        if cells is None:
            break
        rows.append((cells, lines[i]))
        i += 1
    return rows, i


def section(text):
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("# ") and "Event descriptor rows" in line:
            end = i + 1
            while end < len(lines) and not lines[end].startswith("# "):
                end += 1
            return lines[i:end]
    return lines


def zone_predicate(n):
    return f"{ZONE_VAR} = {n}"


def zone_group_predicate(n, group):
    return f"({ZONE_VAR} = {n}) and ({GROUP_VAR} = {group})"


class Parser:
    def __init__(self, lines):
        self.lines = lines
        self.colors = {}          # letter -> colour number
        self.color_counts = {}    # letter -> stated count
        self.tags = {}            # tag -> (source, aux)
        self.modules = {}         # zone number -> (source template, source kind)
        self.protocol_lists = []  # (protocol, stated codes, [(code, row or None)])
        self.ranged = []          # protocol 4 rows
        self.groups = {}          # (protocol or None, code) -> list of rows
        self.pair_table = {}      # code -> list of rows

    # -- colour letters ----------------------------------------------------
    def parse_colors(self, rows):
        for cells, line in rows:
            if len(cells) != 3:
                fail("colour row", line)
            letter, value, count = cells
            m = re.fullmatch(r"#([0-9A-Fa-f]{6})", value)
            if m:
                rgb = int(m.group(1), 16)
                r, g, b = rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF
                color = r | (g << 8) | (b << 16)
            else:
                m = re.search(r"0x([0-9A-Fa-f]+)", value)
                if not m:
                    fail("colour value", line)
                color = int(m.group(1), 16)
            self.colors[letter] = color
            self.color_counts[letter] = int(count)

    # -- template tags ------------------------------------------------------
    def parse_tags(self, rows):
        for cells, line in rows:
            if len(cells) != 3:
                fail("template tag row", line)
            tag, source, aux = cells
            self.tags[tag] = (self.template_cell(source), self.template_cell(aux))
        self.tags.setdefault("", ("", ""))

    @staticmethod
    def template_cell(cell):
        return "" if cell == "empty" else unquote(cell)

    def color(self, letter, line):
        if letter not in self.colors:
            fail("unknown colour letter", line)
        return self.colors[letter]

    def tag(self, tag, line):
        if tag not in self.tags:
            fail("unknown template tag", line)
        return self.tags[tag]

    # -- one protocol's code table -----------------------------------------
    def parse_code_table(self, protocol, stated, rows):
        entries = []
        for cells, line in rows:
            if len(cells) != 4:
                fail("code row", line)
            code, text, letter, tag = cells
            key = (protocol << 24) | int(code, 16)
            if text.startswith("several descriptors"):
                entries.append((key, None))
                continue
            source, aux = self.tag(tag, line)
            entries.append((key, Row(key, self.color(letter, line), unquote(text),
                                     TAG_SOURCE_KINDS[tag], source, aux, "")))
        self.protocol_lists.append((protocol, stated, entries))

    # -- protocol 4 ranges -------------------------------------------------
    def parse_ranged(self, protocol, stated, rows):
        entries = []
        for cells, line in rows:
            if len(cells) != 5:
                fail("ranged row", line)
            codes, text, letter, source, aux = cells
            m = re.fullmatch(r"([0-9A-F]+)(?:-([0-9A-F]+))?", codes)
            if not m:
                fail("code range", line)
            first = int(m.group(1), 16)
            last = int(m.group(2), 16) if m.group(2) else first
            for code in range(first, last + 1):
                n = code % 8 + 1
                src = self.ranged_template(source, n, line)
                auxt = self.ranged_template(aux, n, line)
                key = (protocol << 24) | code
                entries.append((key, Row(key, self.color(letter, line), unquote(text),
                                         self.kind_of_source(src, auxt), src, auxt, "")))
        self.protocol_lists.append((protocol, stated, entries))

    @staticmethod
    def ranged_template(cell, n, line):
        if cell == "empty":
            return ""
        m = re.fullmatch(r'"([^"]*?)(\d+)" to "([^"]*?)(\d+)" \(n\)', cell)
        if m:
            if m.group(1) != m.group(3):
                fail("range template", line)
            return f"{m.group(1)}{n}"
        m = re.fullmatch(r'"([^"]*)" and n', cell)
        if m:
            return f"{m.group(1)}{n}"
        return unquote(cell)

    def kind_of_source(self, source, aux):
        for tag, (s, a) in self.tags.items():
            if tag and s == source and a == aux:
                return TAG_SOURCE_KINDS[tag]
        if source.startswith("Охранная зона"):
            return 3
        if source.startswith("Группа охраны"):
            return 0
        return 5

    # -- zone number -> module ---------------------------------------------
    def parse_modules(self, rows):
        for cells, line in rows:
            if len(cells) != 2:
                fail("module row", line)
            n, what = int(cells[0]), cells[1]
            suffix = ""
            m = re.search(r'followed by "([^"]*)"$', what)
            if m and "device type" in what:
                suffix = m.group(1)
            kind = 6 if "`SourceKind` 6" in what else 5
            m = re.search(r'the template "([^"]*)"', what)
            if m:
                source, kind = m.group(1), 1
            elif what.startswith("the slave panel"):
                m = re.search(r'followed by "([^"]*)"', what)
                if not m:
                    fail("slave panel row", line)
                source = SLAVE_PANEL_MODEL_NAME + m.group(1)
            elif "own mains supply" in what:
                source = f"{SUPPLIED_RADIO_EXPANDER_MODEL_NAME} №{GROUP_VAR}"
            else:
                m = re.search(r"device type (\d+)", what)
                if not m or int(m.group(1)) not in MODULE_MODEL_NAMES:
                    fail("module without model name", line)
                source = f"{MODULE_MODEL_NAMES[int(m.group(1))]} №{GROUP_VAR}" + suffix
            self.modules[n] = (source, kind)

    def module(self, n, line):
        if n not in self.modules:
            fail(f"no module for zone {n}", line)
        return self.modules[n]

    # -- codes with several descriptors --------------------------------------
    CLAUSE = re.compile(
        r"(?:then )?"
        r"(?P<pred>no predicate"
        r"|zone \d+(?:, \d+)*(?: \(in this order\))?"
        r"|zone \d+(?: and zone \d+)+"
        r'|predicate "(?P<ptext>[^"]*)")'
        r", (?P<text>\"[^\"]*\"|the same text|the text .*?)"
        r", (?P<color>[A-K])"
        r"(?:, (?P<templ>.*))?$")

    def parse_group_item(self, line):
        m = re.fullmatch(r"- (?:Protocol (\d+), )?([0-9A-F]+): (.*)", line.strip())
        if not m:
            fail("several-descriptor item", line)
        protocol = int(m.group(1)) if m.group(1) else None
        code = int(m.group(2), 16)
        body = m.group(3)
        if body.startswith("the fifteen descriptors of the table after this list"):
            self.groups[(protocol, code)] = "pair-table"
            return
        if body.endswith("."):
            body = body[:-1]
        rows = []
        previous_text = None
        for clause in body.split("; "):
            if clause in ("neither has templates", "no source template"):
                continue
            c = self.CLAUSE.fullmatch(clause)
            if not c:
                fail("clause", clause)
            text = c.group("text")
            if text == "the same text":
                if previous_text is None:
                    fail("'the same text' without a text before it", clause)
                text = previous_text
            elif text.startswith("the text "):
                text = text[len("the text "):]
                text = text.replace(" (the inner quotation marks are part of it)", "")
            else:
                text = unquote(text)
            previous_text = text
            color = self.color(c.group("color"), clause)
            pred = c.group("pred")
            if pred == "no predicate":
                preds = [(None, "")]
            elif c.group("ptext") is not None:
                preds = [(None, c.group("ptext"))]
            else:
                numbers = [int(x) for x in re.findall(r"\d+", pred)]
                preds = [(n, zone_predicate(n)) for n in numbers]
            rows.extend(self.group_rows(preds, text, color, c.group("templ") or "", clause))
        self.groups[(protocol, code)] = rows

    def group_rows(self, preds, text, color, templ, clause):
        """Descriptors of one clause as (source, aux, kind, text, colour, predicate)."""
        per_descriptor_aux = None
        m = re.fullmatch(r"additional texts (.*) in that order", templ)
        if m:
            per_descriptor_aux = [unquote(x) for x in re.findall(r'"[^"]*"', m.group(1))]
            if len(per_descriptor_aux) != len(preds):
                fail("additional texts do not match the zones", clause)
        result = []
        for index, (n, pred) in enumerate(preds):
            if per_descriptor_aux is not None:
                source, aux, kind = "", per_descriptor_aux[index], 5
            else:
                source, aux, kind = self.templates(templ, n, clause)
            result.append((source, aux, kind, text, color, pred))
        return result

    def templates(self, templ, n, clause):
        if templ in ("", "no templates"):
            return "", "", 5
        if templ == "module":
            if n is None:
                fail("module template without zone number", clause)
            source, kind = self.module(n, clause)
            return source, "", kind
        if templ in self.tags:
            source, aux = self.tags[templ]
            return source, aux, TAG_SOURCE_KINDS[templ]
        m = re.fullmatch(r'(?:source "([^"]*)")?(?:, )?(?:additional text "([^"]*)")?', templ)
        if m and (m.group(1) is not None or m.group(2) is not None):
            source = m.group(1) or ""
            aux = m.group(2) or ""
            return source, aux, self.kind_of_free_source(source)
        fail("templates", clause)

    @staticmethod
    def kind_of_free_source(source):
        if source.startswith("Хозорган"):
            return 2
        if source.startswith("Охранная зона"):
            return 3
        if source.startswith("Клавиатура"):
            return 1
        if source.startswith(("Телефонная линия", "GSM", "GPRS", "Ethernet", "Последовательный порт")):
            return 12
        return 5

    # -- the 1350 / 3350 table ---------------------------------------------
    def parse_pair_table(self, header, rows):
        codes = []
        for cell in header[1:]:
            m = re.fullmatch(r"([0-9A-F]+) predicate", cell)
            if m:
                codes.append(int(m.group(1), 16))
        if len(codes) * 2 + 1 != len(header):
            fail("pair table header", "|".join(header))
        columns = {code: [] for code in codes}
        previous = {code: None for code in codes}
        for cells, line in rows:
            if len(cells) != len(header):
                fail("pair table row", line)
            for i, code in enumerate(codes):
                pred_cell, value_cell = cells[1 + 2 * i], cells[2 + 2 * i]
                n, pred = self.pair_predicate(pred_cell, line)
                m = re.fullmatch(r'(".*?"|the same text|the same), ([A-K]), (.*)', value_cell)
                if not m:
                    fail("pair table value", line)
                text = m.group(1)
                if text in ("the same text", "the same"):
                    if previous[code] is None:
                        fail("'the same' without a text before it", line)
                    text = previous[code]
                else:
                    text = unquote(text)
                previous[code] = text
                source_cell = m.group(3)
                if source_cell == "empty":
                    source, kind = "", 5
                elif source_cell == "module":
                    if n is None:
                        fail("module without zone number", line)
                    source, kind = self.module(n, line)
                else:
                    source = unquote(source_cell)
                    kind = self.kind_of_free_source(source)
                columns[code].append((source, "", kind, text, self.color(m.group(2), line), pred))
        self.pair_table = columns

    @staticmethod
    def pair_predicate(cell, line):
        if cell == "none":
            return None, ""
        m = re.fullmatch(r"zone (\d+), group (\d+)", cell)
        if m:
            return int(m.group(1)), zone_group_predicate(int(m.group(1)), int(m.group(2)))
        m = re.fullmatch(r"zone (\d+)", cell)
        if m:
            return int(m.group(1)), zone_predicate(int(m.group(1)))
        fail("pair table predicate", line)

    # -- the whole text -----------------------------------------------------
    def parse(self):
        # Colours, tags and modules are read first: the other lists refer to them.
        self.walk(definitions=True)
        self.walk(definitions=False)
        return self.assemble()

    def walk(self, definitions):
        lines = self.lines
        i = 0
        pending = None  # (protocol, stated codes) of the next code table
        while i < len(lines):
            line = lines[i]
            m = re.match(r"Protocol (\d+) descriptors \((?:[^,)]*, )?(\d+) codes", line)
            if m:
                pending = (int(m.group(1)), int(m.group(2)))
                i += 1
                continue
            if line.startswith("- ") and re.match(r"- (?:Protocol \d+, )?[0-9A-F]+: ", line):
                if not definitions:
                    self.parse_group_item(line)
                i += 1
                continue
            cells = table_cells(line)
            if cells is None:
                i += 1
                continue
            rows, after = read_table(lines, i)
            i = after
            if cells == ["Letter", "Colour (RGB)", "Descriptors"]:
                if definitions:
                    self.parse_colors(rows)
            elif cells == ["Tag", "Source template", "Additional-text template"]:
                if definitions:
                    self.parse_tags(rows)
            elif cells[0].startswith("Zone number"):
                if definitions:
                    self.parse_modules(rows)
            elif cells == ["Code", "Text", "Colour", "Templates"]:
                if pending is None:
                    fail("code table without protocol line", line)
                if not definitions:
                    self.parse_code_table(pending[0], pending[1], rows)
                pending = None
            elif cells == ["Codes", "Text", "Colour", "Source template", "Additional-text template"]:
                if pending is None:
                    fail("code table without protocol line", line)
                if not definitions:
                    self.parse_ranged(pending[0], pending[1], rows)
                pending = None
            elif cells[0] == "#" and any(c.endswith(" predicate") for c in cells):
                if not definitions:
                    self.parse_pair_table(cells, rows)
            else:
                fail("unknown table", line)

    def assemble(self):
        if not self.colors or not self.tags or not self.protocol_lists:
            fail("the text holds no event descriptor row lists")
        several = collections.defaultdict(list)
        for protocol, _, entries in self.protocol_lists:
            for key, row in entries:
                if row is None:
                    several[key & 0xFFFFFF].append(protocol)
        table = []
        used = set()
        for protocol, stated, entries in self.protocol_lists:
            codes = set()
            for key, row in entries:
                codes.add(key)
                if row is not None:
                    table.append(row)
                    continue
                code = key & 0xFFFFFF
                group_key = (protocol, code)
                if group_key not in self.groups:
                    if len(several[code]) != 1 or (None, code) not in self.groups:
                        fail(f"no descriptors listed for protocol {protocol} code {code:X}")
                    group_key = (None, code)
                used.add(group_key)
                group = self.groups[group_key]
                if group == "pair-table":
                    group = self.pair_table.get(code)
                    if not group:
                        fail(f"code {code:X} missing from the pair table")
                for source, aux, kind, text, color, pred in group:
                    table.append(Row(key, color, text, kind, source, aux, pred))
            if len(codes) != stated:
                fail(f"protocol {protocol}: {len(codes)} codes, the list states {stated}")
        unused = set(self.groups) - used
        if unused:
            fail("several-descriptor items without a code row: " +
                 ", ".join(f"{c:X}" for _, c in sorted(unused, key=lambda x: x[1])))
        counts = collections.Counter(row.color for row in table)
        for letter, stated in self.color_counts.items():
            if counts[self.colors[letter]] != stated:
                fail(f"colour {letter}: {counts[self.colors[letter]]} descriptors, the list states {stated}")
        return table



def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def render(table):
    out = ["// Generated by tools/gen_event_rows.py from the event descriptor row lists; do not edit.",
           "// Fields: Key, Color, Text, SourceKind, SourceTemplate, AuxTemplate, Predicate.",
           f"// {len(table)} descriptors, {len({r.key for r in table})} distinct keys."]
    for r in table:
        out.append(f"{{0x{r.key:08X}u, 0x{r.color:08X}u, {cpp_string(r.text)}, {r.source_kind}, "
                   f"{cpp_string(r.source)}, {cpp_string(r.aux)}, {cpp_string(r.predicate)}}},")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    try:
        table = Parser(section(text)).parse()
    except InputError as e:
        print(f"{argv[0]}: {e}", file=sys.stderr)
        return 1
    result = render(table)
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
            f.write(result)
    else:
        sys.stdout.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
