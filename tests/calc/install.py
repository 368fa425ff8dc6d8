"""Seeds a private profile and installs the extension into it through the extension
manager; then, in a fresh start, a formula typed in any letter case calls the function.

    install.py OXT PROFILE"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import office  # noqa: E402

oxt, profile = sys.argv[1:3]
if not os.path.isfile(oxt):
    office.fail(f"{oxt} does not exist")
shutil.rmtree(profile, ignore_errors=True)
office.seed_profile(profile)
identifier = office.install_extension(profile, oxt)
if identifier != "org.kalvora.calc":
    office.fail("installed as " + repr(identifier))
started = time.time()
with office.Office(profile) as calc:
    print(f"LibreOffice {office.full_version()} started with the extension in {time.time() - started:.1f} s")
    document = calc.new_sheet()
    cell = document.Sheets.getByIndex(0).getCellByPosition(0, 0)
    for formula in ("=h_pt(10;100)", "=H_PT(10;100)", "=H_pt(10;100)"):
        cell.setFormula(formula)
        document.calculateAll()
        if cell.getError() != 0 or abs(cell.getValue() - 419.774151850963) > 1e-9:
            office.fail(f"{formula} gives {cell.getString()}")
    document.close(True)
print("installed", identifier)
