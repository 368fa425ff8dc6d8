"""kalvora.Medium: .cmp files read and written as loadCmp and saveCmp do, with their
checks and their texts."""

import os
import pickle
import shutil

import numpy as np
import pytest

import kalvora
from kalvora import Medium, MediumError

EXAMPLE = "examples/thermal_oil.cmp"


def test_the_addins_file_reads_and_writes_back_to_the_same_bytes(tmp_path):
    medium = Medium.load(EXAMPLE)
    n_p, n_t = len(medium.pressures), len(medium.temperatures)
    assert n_p > 1 and n_t > 1
    assert list(medium.tables) == ["h_pt", "lam_pt", "nu_pt", "cp_pt", "rho_pt"]
    assert all(table.shape == (n_p, n_t) for table in medium.tables.values())
    assert medium.h_pt is medium.tables["h_pt"]
    copy = tmp_path / "thermal_oil.cmp"
    medium.save(copy)
    assert copy.read_bytes() == open(EXAMPLE, "rb").read()
    assert Medium.load(copy) == medium
    assert pickle.loads(pickle.dumps(medium)) == medium
    assert sorted(os.listdir(tmp_path)) == ["thermal_oil.cmp"]


def test_tables_made_in_python(tmp_path):
    p = np.array([1.0, 5.0, 10.0])
    t = np.array([20.0, 100.0])
    tables = {name: np.arange(6.0).reshape(3, 2) + k for k, name in enumerate(Medium.table_names)}
    path = tmp_path / "made.cmp"
    Medium(p, t, {name.upper(): table for name, table in tables.items()}).save(str(path))
    back = Medium.load(path)
    assert np.array_equal(back.pressures, p) and np.array_equal(back.temperatures, t)
    assert all(np.array_equal(back.tables[name], tables[name]) for name in tables)


def good_tables():
    return {name: np.ones((2, 3)) for name in Medium.table_names}


@pytest.mark.parametrize("change, message_id, text", [
    (lambda tables: tables.pop("nu_pt"), 1010, "#Invalid table format!"),
    (lambda tables: tables.__setitem__("cp_pt", np.ones(6)), 1010, "#Invalid table format!"),
    (lambda tables: tables.__setitem__("rho_pt", np.ones((3, 3))), 1011, "#Invalid pressure value in tables!"),
    (lambda tables: tables.__setitem__("h_pt", np.ones((2, 4))), 1012, "#Invalid temperature value in tables!"),
    (lambda tables: tables["lam_pt"].__setitem__((0, 0), np.nan), 1009, "#Invalid value in table!"),
    (lambda tables: tables.__setitem__("lam_pt", [["a", "b", "c"], [1, 2, 3]]), 1009, "#Invalid value in table!"),
])
def test_what_saveCmp_refuses(tmp_path, change, message_id, text):
    tables = good_tables()
    change(tables)
    with pytest.raises(MediumError) as refused:
        Medium([1.0, 2.0], [10.0, 20.0, 30.0], tables).save(tmp_path / "x.cmp")
    assert refused.value.message_id == message_id
    assert str(refused.value).startswith(text)
    assert not os.listdir(tmp_path)


def test_unknown_table_name():
    with pytest.raises(MediumError, match=r"^#Invalid table name! \('mu_pt'\)"):
        Medium([1.0], [1.0], {"mu_pt": np.ones((1, 1))})


def test_load_refusals_name_the_file(tmp_path):
    with pytest.raises(MediumError, match=r"^#Error while loading \.cmp file! \(.*missing\.cmp\)"):
        Medium.load(tmp_path / "missing.cmp")
    short = tmp_path / "short.cmp"
    short.write_bytes(open(EXAMPLE, "rb").read()[:100])
    with pytest.raises(MediumError) as refused:
        Medium.load(short)
    assert refused.value.message_id == 1006


def test_a_failed_save_leaves_the_old_file_whole(tmp_path):
    path = tmp_path / "thermal_oil.cmp"
    shutil.copy(EXAMPLE, path)
    before = path.read_bytes()
    too_many = Medium(np.arange(70_000.0), [1.0], {name: np.ones((70_000, 1)) for name in Medium.table_names})
    with pytest.raises(MediumError, match=r"^#Error while saving \.cmp file!"):
        too_many.save(path)
    with pytest.raises(MediumError, match=r"^#Error while saving \.cmp file!"):
        Medium.load(EXAMPLE).save(tmp_path / "no such folder" / "x.cmp")
    assert path.read_bytes() == before
    assert os.listdir(tmp_path) == ["thermal_oil.cmp"]


def test_errors_pickle():
    error = pickle.loads(pickle.dumps(MediumError(1013, "(x.cmp)")))
    assert isinstance(error, kalvora.MediumError) and str(error) == "#Error while saving .cmp file! (x.cmp)"
