"""Recalculation in headless LibreOffice Calc with the extension: 10,000 formulas of
h_pt, of h_ptY with a 4-row composition range, of R_X() (an add-in call with almost no
work) and of a built-in function of two arguments (ATAN2) for comparison, each kind alone in its own document; the wall time
of calculateAll, median of several runs, as µs per formula. Not part of the tests.

    /usr/bin/python3 bench/calc_recalculation.py PROFILE [ROWS] [RUNS]

PROFILE is a profile with the extension installed (the tests leave one in
build/linux/tests/calc/profile); it is copied, not changed."""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "calc"))
import office  # noqa: E402

KINDS = [
    ("h_pt", "=h_pt(A{r};B{r})"),
    # dry air's gas constant: an add-in call with next to no work, Calc's own cost
    ("R_X() (bare call)", "=R_X()"),
    ("h_ptY, 4-row range", "=h_ptY(A{r};B{r};$E$1:$F$4)"),
    ("ATAN2 (built in)", "=ATAN2(A{r};B{r})"),
]


def main():
    template = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    scratch = tempfile.mkdtemp(prefix="kalvora-bench-")
    try:
        profile = os.path.join(scratch, "profile")
        shutil.copytree(template, profile, symlinks=True)
        with office.Office(profile) as calc:
            print(f"LibreOffice {office.full_version()}, {rows} formulas, median of {runs} runs of calculateAll")
            for name, pattern in KINDS:
                document = calc.new_sheet()
                sheet = document.Sheets.getByIndex(0)
                # pressures 1..100 bar, temperatures 20..1000 °C: steam and water, gas
                inputs = tuple((1 + (r % 100), 20 + (r * 7) % 980) for r in range(rows))
                sheet.getCellRangeByName(f"A1:B{rows}").setDataArray(inputs)
                composition = (("N2", 75.0), ("O2", 15.0), ("CO2", 5.0), ("H2O", 5.0))
                sheet.getCellRangeByName("E1:F4").setDataArray(composition)
                sheet.getCellRangeByName(f"C1:C{rows}").setFormulaArray(
                    tuple((pattern.format(r=r + 1),) for r in range(rows)))
                document.calculateAll()  # the first run loads the component
                errors = sum(1 for r in range(0, rows, 997) if sheet.getCellByPosition(2, r).getError() != 0)
                times = []
                for _ in range(runs):
                    started = time.perf_counter()
                    document.calculateAll()
                    times.append(time.perf_counter() - started)
                median = statistics.median(times)
                print(f"{name:22s} {median * 1e3:8.1f} ms  {median / rows * 1e6:6.2f} µs per formula"
                      f"  (errors in sampled cells: {errors})")
                document.close(True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
