"""Each example workbook of the release, opened and recalculated in LibreOffice Calc with
the extension, shows in every formula cell (and in every cell a function writes) the value
our host computes for the same workbook through the add-in: numbers equal to the last
bit, equal texts, equal errors. Then each is saved by Calc as .ods, read back,
recalculated and compared again. A copy of each whose formulas call the functions as
Excel may store them, with the prefix _xll. and in upper case, shows the same values.

    compare_examples.py PROFILE HOST ADDIN REPORT BOOK.xlsx...

PROFILE is a profile with the extension installed (copied, not changed); REPORT receives
the comparison, workbook by workbook, with the LibreOffice version."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import office  # noqa: E402

CELL = re.compile(r"^'?\[(?P<book>[^\]]+)\](?P<sheet>.+?)'?!(?P<column>[A-Z]+)(?P<row>\d+)$")


def column_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - ord("A") + 1
    return n - 1


def parse_value(text):
    """('number', float) | ('text', str) | ('error', '#NUM!')."""
    if text.startswith('"') and text.endswith('"') and len(text) >= 2:
        return ("text", text[1:-1].replace('""', '"'))
    if text.startswith("#"):
        return ("error", text)
    if text in ("TRUE", "FALSE"):
        return ("number", 1.0 if text == "TRUE" else 0.0)
    return ("number", float(text))


def host_cells(host, addin, book, cwd):
    """The cells the host shows after recalculating `book`: formulas and written cells."""
    out = subprocess.run([host, addin, book, "--digits", "0"], cwd=cwd, capture_output=True, text=True,
                         timeout=120)
    if out.returncode != 0:
        office.fail(f"host failed on {book}: {out.stderr}")
    cells = []
    for line in out.stdout.splitlines():
        fields = line.split("\t")
        if len(fields) < 3:
            continue  # a constant
        match = CELL.match(fields[0])
        if not match:
            office.fail("unexpected host line: " + line)
        kind = "formula" if fields[2].startswith("=") else "written"
        cells.append((match["sheet"], column_index(match["column"]), int(match["row"]) - 1, fields[0],
                      parse_value(fields[1]), kind, fields[2] if kind == "formula" else None))
    return cells


def calc_value(cell):
    from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
    kind = cell.getType()
    if kind == FORMULA:
        if cell.getError() != 0:
            return ("error", cell.getString())
        # FormulaResultType2: 1 a value, 2 a text
        if cell.FormulaResultType2 == 2:
            return ("text", cell.getString())
        return ("number", cell.getValue())
    if kind == TEXT:
        return ("text", cell.getString())
    if kind == EMPTY:
        return ("text", "")
    return ("number", cell.getValue())


def same(expected, actual):
    if expected[0] != actual[0]:
        return False
    if expected[0] == "number":
        return struct.pack("<d", expected[1]) == struct.pack("<d", actual[1])
    return expected[1] == actual[1]


# Where Calc answers otherwise by design (the reference's section on Calc says why): a
# formula and the reason, found by the formula as the host shows it.
KNOWN = [
    (re.compile(r"^=\w+_p[thsx][XY]\([^,()]*,[^,()]*,\$?[A-Z]+\$?\d+[,)]"),
     "a reference to one cell holding a name: Calc passes the name itself, Excel a one-cell range "
     "without a percentage"),
]


def known_difference(formula):
    for pattern, reason in KNOWN:
        if pattern.search(formula or ""):
            return reason
    return None


def compare(document, cells, label, report):
    sheets = document.Sheets
    differing = 0
    known_count = 0
    counts = {"formula": 0, "written": 0}
    for sheet, column, row, name, expected, kind, formula in cells:
        actual = calc_value(sheets.getByName(sheet).getCellByPosition(column, row))
        counts[kind] += 1
        if not same(expected, actual):
            known = known_difference(formula)
            if known:
                known_count += 1
                report.append(f"  known difference {name}: host {expected!r}, Calc {actual!r} ({known})")
            else:
                differing += 1
                report.append(f"  differs {name}: host {expected!r}, Calc {actual!r}")
    verdict = "all identical" if differing == 0 else f"{differing} differ"
    if known_count:
        verdict = f"{differing} differ, {known_count} known difference" if differing else \
            f"identical but for {known_count} known difference"
    report.append(f"{label}: {counts['formula']} formula cells and {counts['written']} written cells, {verdict}")
    return differing


def with_xll_prefix(book, path):
    """A copy of the workbook whose formulas call our functions as _xll.NAME in upper
    case (our names hold an underscore, but loadCmp and saveCmp; Excel's own do not)."""
    with zipfile.ZipFile(book) as source, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            data = source.read(item.filename)
            if item.filename.startswith("xl/worksheets/"):
                text = data.decode("utf-8")
                text = re.sub(r"<f>([^<]*)</f>",
                              lambda m: "<f>" + re.sub(r"\b([A-Za-z0-9]+_[A-Za-z0-9_]*|loadCmp|saveCmp)\(",
                                                       lambda c: "_xll." + c.group(1).upper() + "(",
                                                       m.group(1)) + "</f>", text)
                data = text.encode("utf-8")
            target.writestr(item, data)


def check_xlsx_written(document, scratch, report):
    """What an .xlsx saved by LibreOffice before 24.2 holds for our functions, as the
    reference says: the extension's own name. Later versions are only reported."""
    path = os.path.join(scratch, "saved-by-calc.xlsx")
    document.storeToURL(office.uno.systemPathToFileUrl(path), office.props(FilterName="Calc MS Excel 2007 XML"))
    with zipfile.ZipFile(path) as saved:
        sheet = saved.read("xl/worksheets/sheet1.xml").decode("utf-8")
    formulas = re.findall(r"<f[^>]*>([^<]*)</f>", sheet)
    calls = [f for f in formulas if "H_PT(" in f.upper()]
    expected = "ORG.KALVORA.CALC.FUNCTIONS.H_PT("
    before_24_2 = tuple(int(n) for n in office.office_version().split(".")) < (24, 2)
    ok = bool(calls) and (not before_24_2 or all(c.startswith(expected) for c in calls))
    report.append(f"water.xlsx saved as .xlsx by Calc writes {calls[:1]!r}" + ("" if ok else f", not {expected!r}"))
    return 0 if ok else 1


def main():
    profile_template, host, addin, report_path = sys.argv[1:5]
    books = [os.path.abspath(b) for b in sys.argv[5:]]
    if not books:
        office.fail("no workbooks given")
    scratch = tempfile.mkdtemp(prefix="kalvora-calc-")
    try:
        profile = os.path.join(scratch, "profile")
        shutil.copytree(profile_template, profile, symlinks=True)
        # the medium example saves and loads examples/thermal_oil.cmp, relative to the
        # working folder: one for the host, one for Calc
        host_dir = os.path.join(scratch, "host")
        calc_dir = os.path.join(scratch, "calc")
        for d in (host_dir, calc_dir):
            os.makedirs(os.path.join(d, "examples"))
        report = [f"LibreOffice {office.full_version()}; every formula cell and every cell a function writes, "
                  "Calc against our host"]
        differing = 0
        with office.Office(profile, cwd=calc_dir) as calc:
            for book in books:
                cells = host_cells(host, addin, book, host_dir)
                document = calc.load(book)
                if document.isModified():
                    differing += 1
                    report.append(f"  {os.path.basename(book)} is marked as changed once loaded")
                document.calculateAll()
                calc.idle()  # the blocks X_Y, Y_X and loadCmp write after the recalculation
                differing += compare(document, cells, os.path.basename(book), report)
                if os.path.basename(book) == "water.xlsx":
                    differing += check_xlsx_written(document, scratch, report)
                ods = os.path.join(scratch, os.path.splitext(os.path.basename(book))[0] + ".ods")
                document.storeToURL(office.uno.systemPathToFileUrl(ods), office.props(FilterName="calc8"))
                document.close(True)
                document = calc.load(ods)
                document.calculateAll()
                calc.idle()
                differing += compare(document, cells, os.path.basename(ods) + " (saved by Calc, read back)", report)
                document.close(True)
                prefixed = os.path.join(scratch, "xll-" + os.path.basename(book))
                with_xll_prefix(book, prefixed)
                document = calc.load(prefixed)
                document.calculateAll()
                calc.idle()
                differing += compare(document, cells, os.path.basename(book) + " with _xll.NAME calls", report)
                document.close(True)
        text = "\n".join(report) + "\n"
        with open(report_path, "w", encoding="utf-8") as f:
            f.write(text)
        print(text, end="")
        sys.exit(1 if differing else 0)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
