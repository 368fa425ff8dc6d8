"""Calc with the extension against our host, case by case.

    cases.py forms PROFILE HOST ADDIN
        One sheet with a table of the argument forms: composition omitted, a text in any
        letter case, ranges with empty rows, zero rows and the columns swapped, wrong
        names, a wrong sum, ash omitted, empty and given, failure points (#NUM!), a name in
        upper case. Every value equals the host's for the same sheet, to the last bit.
    cases.py writers PROFILE HOST ADDIN CMP
        X_Y and Y_X writing on their own sheet and on another, blocks refused over the
        composition and over the formula itself, loadCmp laying the tables of CMP and
        saveCmp saving them again: the cells equal the host's, the saved file is the same
        bytes as the file the add-in saves from the same tables.
    cases.py wizard PROFILE MESSAGES IDS
        Every worksheet function of the catalogue (one help text each) is in Calc's
        function wizard under its name, with its English help text, argument names and
        argument texts.
    cases.py russian PROFILE MESSAGES IDS
        Under a Russian interface the function wizard shows the Russian help, argument
        names and units of the catalogue for h_pt and h_ptY, and errors are in Russian.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import office  # noqa: E402
from compare_examples import calc_value, host_cells, same  # noqa: E402

# Constants of the forms sheet: cell -> content (a number or a text).
FORM_CONSTANTS = {
    # a volume composition with empty rows between and after
    "A1": "N2", "B1": 78, "A2": "O2", "B2": 21, "A4": "Ar", "B4": 1,
    # percentages first, names second, in lower case
    "D1": 79, "E1": "n2", "D2": 21, "E2": "o2",
    # an unknown component
    "G1": "Xe", "H1": 50, "G2": "N2", "H2": 50,
    # a sum 10 points off 100
    "J1": "N2", "K1": 50, "J2": "O2", "K2": 40,
    # a row with 0 is skipped
    "M1": "CO2", "N1": 100, "M2": "O2", "N2": 0,
}
FORM_FORMULAS = [
    "=h_ptX(1;100)",                    # omitted: dry air
    "=h_ptX(1;100;\"naturalgas\")",     # a built-in mixture, any letter case
    "=h_ptX(1;100;\"CO2\")",            # one component
    "=h_ptY(1;100;A1:B5)",              # a range with empty rows
    "=h_ptY(1;100;A1:B5;0.1)",          # ash given
    "=cp_ptY(1;100;A1:B5;0.1)",
    "=h_ptX(1;100;;0.2)",               # composition left empty, ash given
    "=h_ptY(1;100;D1:E2)",              # columns swapped, names in lower case
    "=M_Y(M1:N2)",                      # a zero row
    "=R_X()",
    "=t_psY(1;7;A1:B5)",
    "=rho_phX(1;500;\"FlueGas\";0.05)",
    "=h_ptY(1;100;G1:H2)",              # #Invalid gas component name!
    "=h_ptX(1;100;\"Steam\")",          # #Invalid gas name!
    "=h_ptY(1;100;J1:K2)",              # #Sum of the components is not equal 100%!
    "=t_phX(1;-1000)",                  # no temperature reaches it: #NUM!
    "=h_pt(10;5000)",                   # outside IF97: #NUM!
    "=H_PT(10;100)",                    # any letter case
    "=tsat_p(10)",
]


def split_cell(name):
    match = re.match(r"([A-Z]+)(\d+)$", name)
    column = 0
    for ch in match.group(1):
        column = column * 26 + ord(ch) - ord("A") + 1
    return column - 1, int(match.group(2)) - 1


def host_sheet_text(constants, formulas):
    lines = []
    for cell, value in constants.items():
        lines.append(f"{cell}: \"{value}\"" if isinstance(value, str) else f"{cell}: {value}")
    for cell, formula in formulas:
        lines.append(f"{cell}: {formula}")
    return "\n".join(lines) + "\n"


def fill(sheet, constants, formulas):
    for cell, value in constants.items():
        target = sheet.getCellByPosition(*split_cell(cell))
        if isinstance(value, str):
            target.setString(value)
        else:
            target.setValue(value)
    for cell, formula in formulas:
        sheet.getCellByPosition(*split_cell(cell)).setFormula(formula)


def check_against_host(document, cells, sheet_names, report):
    """Compares the host's cells (by sheet of the host) with Calc's, on the Calc sheets
    sheet_names maps them to; returns the count that differ."""
    differing = 0
    for sheet, column, row, name, expected, kind, _ in cells:
        calc_sheet, dc, dr = sheet_names(sheet, column, row)
        actual = calc_value(document.Sheets.getByName(calc_sheet).getCellByPosition(column + dc, row + dr))
        status = "same" if same(expected, actual) else "DIFFERS"
        if status != "same":
            differing += 1
        report.append(f"{status} {name} ({kind}): host {expected!r}, Calc {actual!r}")
    return differing


def run_host(host, addin, text, cwd):
    path = os.path.join(cwd, "cases.sheet")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return host_cells(host, addin, path, cwd)


def forms(profile, host, addin, scratch):
    formulas = [(f"A{10 + i}", f) for i, f in enumerate(FORM_FORMULAS)]
    cells = run_host(host, addin, host_sheet_text(FORM_CONSTANTS, formulas), scratch)
    if len(cells) != len(formulas):
        office.fail(f"the host calculated {len(cells)} of {len(formulas)} formulas")
    report = []
    with office.Office(profile) as calc:
        document = calc.new_sheet()
        fill(document.Sheets.getByIndex(0), FORM_CONSTANTS, formulas)
        document.calculateAll()
        differing = check_against_host(document, cells, lambda s, c, r: (document.Sheets.getByIndex(0).Name, 0, 0),
                                       report)
        document.close(True)
    return differing, report


def writers(profile, host, addin, cmp, scratch):
    constants = {"A1": "N2", "B1": 79, "A2": "O2", "B2": 21}
    host_dir = os.path.join(scratch, "host")
    calc_dir = os.path.join(scratch, "calc")
    os.makedirs(host_dir)
    os.makedirs(calc_dir)
    source = os.path.abspath(cmp)

    def formulas(other_sheet):
        return [
            ("C1", "=X_Y(A1:B2;E1)"),                      # on its own sheet
            ("C2", f"=Y_X(A1:B2;{other_sheet}B7)"),        # on another sheet in Calc
            ("C3", "=X_Y(A1:B2;B1)"),                      # over the composition: refused
            ("C5", "=X_Y(A1:B2;C4)"),                      # over its own formula: refused
            ("H1", f"=loadCmp(\"{source}\";H3)"),
            ("G2", "=saveCmp(\"medium.cmp\";H3:Z200)"),  # in the working folder
        ]

    # the host writes into the formula's sheet whatever sheet the target names
    cells = run_host(host, addin, host_sheet_text(constants, formulas("")), host_dir)
    report = []
    with office.Office(profile, cwd=calc_dir) as calc:
        document = calc.new_sheet()
        sheets = document.Sheets
        sheets.insertNewByName("Other", 1)
        first = sheets.getByIndex(0)
        fill(first, constants, formulas("$Other."))
        document.calculateAll()
        calc.idle()  # the blocks are written now; saveCmp then sees the tables
        document.calculateAll()
        calc.idle()

        def where(sheet, column, row):
            # Y_X's block (B7:C8 in the host) is on the other sheet in Calc
            if 1 <= column <= 2 and 6 <= row <= 7:
                return "Other", 0, 0
            return first.Name, 0, 0

        differing = check_against_host(document, cells, where, report)
        for cell, value in constants.items():
            column, row = split_cell(cell)
            kept = first.getCellByPosition(column, row)
            if (kept.getString() if isinstance(value, str) else kept.getValue()) != value:
                differing += 1
                report.append(f"DIFFERS: the composition's {cell} was overwritten")
        for cell in ("B7", "C7", "B8", "C8"):
            column, row = split_cell(cell)
            if first.getCellByPosition(column, row).getType().value != "EMPTY":  # noqa
                differing += 1
                report.append(f"DIFFERS: Y_X wrote {cell} of its own sheet")
        document.close(True)
    with open(os.path.join(host_dir, "medium.cmp"), "rb") as a, open(os.path.join(calc_dir, "medium.cmp"), "rb") as b:
        host_bytes, calc_bytes = a.read(), b.read()
    if host_bytes != calc_bytes or not host_bytes:
        differing += 1
        report.append(f"DIFFERS: medium.cmp saved by Calc ({len(calc_bytes)} bytes) is not the add-in's "
                      f"({len(host_bytes)} bytes)")
    else:
        report.append(f"same medium.cmp, {len(calc_bytes)} bytes, saved by Calc and by the add-in")
    return differing, report


def catalogue_texts(messages, ids):
    """(names of the message ids, texts by id as (English, Russian))."""
    by_name = {}
    for line in open(ids, encoding="utf-8"):
        match = re.match(r"\s*(\w+) = (\d+),", line)
        if match:
            by_name[match.group(1)] = int(match.group(2))
    texts = {}
    for line in open(messages, encoding="utf-8"):
        number, english, russian = line.rstrip("\n").split("\t")
        texts[int(number)] = (english, russian)
    return by_name, texts


def catalogue(messages, ids):
    by_name, texts = catalogue_texts(messages, ids)
    return lambda name: texts[by_name[name]][1]


def wizard_entries(calc):
    descriptions = calc.service("com.sun.star.sheet.FunctionDescriptions")
    entries = {}
    for i in range(descriptions.getCount()):
        entry = {p.Name: p.Value for p in descriptions.getByIndex(i)}
        entries[entry["Name"]] = entry
    return entries


def wizard(profile, messages, ids):
    by_name, texts = catalogue_texts(messages, ids)
    functions = {name[len("help_"):]: texts[number][0] for name, number in by_name.items() if name.startswith("help_")}
    report = []
    differing = 0
    with office.Office(profile) as calc:
        entries = wizard_entries(calc)
    for name, help_text in sorted(functions.items()):
        entry = entries.get(name.upper())
        if entry is None:
            differing += 1
            report.append(f"MISSING {name}")
        elif entry["Description"] != help_text or any(not a.Name or not a.Description for a in entry["Arguments"]):
            differing += 1
            report.append(f"DIFFERS {name}: {entry['Description']!r}")
    report.append(f"{len(functions) - differing} of {len(functions)} functions in the wizard with their help texts")
    return differing, report


def russian(profile, messages, ids):
    ru = catalogue(messages, ids)
    expected = {
        "H_PT": (ru("help_h_pt"), ru("args_p_t").split(";"), [ru("unit_bar"), ru("unit_celsius")]),
        "H_PTY": (ru("help_h_ptY"), ru("args_p_t_volume_ash").split(";"),
                  [ru("unit_bar"), ru("unit_celsius"), ru("about_range"), ru("unit_kg_per_kg")]),
    }
    office.seed_profile(profile, locale="ru")
    report = []
    differing = 0
    with office.Office(profile) as calc:
        descriptions = calc.service("com.sun.star.sheet.FunctionDescriptions")
        found = {}
        for i in range(descriptions.getCount()):
            entry = {p.Name: p.Value for p in descriptions.getByIndex(i)}
            if entry["Name"] in expected:
                found[entry["Name"]] = (entry["Description"], [a.Name for a in entry["Arguments"]],
                                        [a.Description for a in entry["Arguments"]])
        for name, texts in expected.items():
            shown = found.get(name)
            ok = shown is not None and (shown[0], shown[1], shown[2]) == (texts[0], texts[1], texts[2])
            differing += 0 if ok else 1
            report.append(f"{'same' if ok else 'DIFFERS'} {name}: wizard {shown!r}, catalogue {texts!r}")
        document = calc.new_sheet()
        cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
        cell.setFormula("=h_ptX(1;20;\"Steam\")")
        document.calculateAll()
        ok = cell.getString() == ru("invalid_gas_name")
        differing += 0 if ok else 1
        report.append(f"{'same' if ok else 'DIFFERS'} error text {cell.getString()!r}")
        document.close(True)
    return differing, report


def main():
    what, template = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="kalvora-calc-")
    try:
        profile = os.path.join(scratch, "profile")
        shutil.copytree(template, profile, symlinks=True)
        if what == "forms":
            differing, report = forms(profile, sys.argv[3], sys.argv[4], scratch)
        elif what == "writers":
            differing, report = writers(profile, sys.argv[3], sys.argv[4], sys.argv[5], scratch)
        elif what == "wizard":
            differing, report = wizard(profile, sys.argv[3], sys.argv[4])
        elif what == "russian":
            differing, report = russian(profile, sys.argv[3], sys.argv[4])
        else:
            office.fail("unknown case " + what)
        print("\n".join(report))
        sys.exit(1 if differing else 0)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
