"""kalvora's gas mixtures: the host recalculating a generated sheet through the add-in
gives the same bits as the Gas methods and the worksheet twins; the composition rules
with every error text; numpy, pandas and pickling."""

import math
import os
import pickle
import re
import subprocess

import numpy as np
import pandas as pd
import pytest

import kalvora
from kalvora import CompositionError, Gas

ADDIN = os.environ.get("KALVORA_ADDIN", "build/linux/Kalvora64.so")
HOST = os.environ.get("KALVORA_HOST", "build/linux/kalvora-host")

PROPERTY = re.compile(r"^([a-z]+_p([hst]))([XY])$")
GAS_ROWS = [row for row in kalvora._core.function_rows if row[1] == "gas"]
PROPERTY_ROWS = [(row[0], len(row[5]) == 4) for row in GAS_ROWS if PROPERTY.match(row[0])]

ROWS = {"N2": 70, "CO2": 15, "H2O": 10, "O2": 5}
# (formula text, Python composition): a range, a built-in mixture, a component in
# another letter case, and none (dry air).
COMPOSITIONS = [("A1:B4", ROWS), ('"NaturalGas"', "NaturalGas"), ('"co2"', "co2"), ("", None)]
# Second state variable by the state given; the last of each is out of reach.
STATES = {"t": [(1, 100), (10, 1200), (0.5, -50), (1, 7000)],
          "h": [(1, 100), (10, 1500), (0.5, -2000), (1, 1e5)],
          "s": [(1, 7), (10, 8.5), (0.5, 1), (1, 50)]}
ASH = [None, 0.1]


def host_values(tmp_path, cells):
    """{cell: value} of a sheet recalculated by the host through the Linux add-in, the
    numbers in their shortest exact form."""
    sheet = tmp_path / "gas.sheet"
    lines = [f"A{k + 1}: {name}\nB{k + 1}: {percent}" for k, (name, percent) in enumerate(ROWS.items())]
    lines += ["A6: N2", "B6: 90", "A8: Xe", "B8: 50", "A9: N2", "B9: 50"]
    lines += [f"{cell}: {formula}" for cell, formula in cells]
    sheet.write_text("\n".join(lines) + "\n")
    out = subprocess.run([HOST, ADDIN, str(sheet), "--digits", "0"], check=True, capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) >= 3 and parts[0].startswith("[Book1.xlsx]Sheet1!"):
            values[parts[0].split("!")[1]] = parts[1]
    return values


def number(text):
    return math.nan if text == "#NUM!" else float(text)


def same_bits(a, b):
    return (math.isnan(a) and math.isnan(b)) or np.float64(a).view(np.uint64) == np.float64(b).view(np.uint64)


def test_same_bits_as_the_addin_through_the_host(tmp_path):
    cases = []
    for name, has_ash in PROPERTY_ROWS:
        quantity, state, basis = PROPERTY.match(name).groups()
        for formula_gas, composition in COMPOSITIONS:
            for ash in ASH if has_ash else [None]:
                for p, x in STATES[state]:
                    cases.append((name, p, x, formula_gas, composition, ash))
    for name in ("M_X", "M_Y", "R_X", "R_Y"):
        for formula_gas, composition in COMPOSITIONS:
            cases.append((name, None, None, formula_gas, composition, None))
    cells = []
    for k, (name, p, x, formula_gas, _, ash) in enumerate(cases):
        arguments = [formula_gas] if p is None else [repr(p), repr(x), formula_gas]
        if ash is not None:
            arguments.append(repr(ash))
        cells.append((f"D{k + 1}", f"={name}({';'.join(arguments)})"))
    values = host_values(tmp_path, cells)
    assert len(values) >= len(cases)

    mismatches = []
    for k, (name, p, x, _, composition, ash) in enumerate(cases):
        expected = number(values[f"D{k + 1}"])
        twin = getattr(kalvora, name)
        if p is None:
            got = twin(composition)
        else:
            got = twin(p, x, composition) if ash is None else twin(p, x, composition, ash)
            method = getattr(Gas(composition, "volume" if name.endswith("Y") else "mass"), name[:-1])
            by_method = method(p, x) if ash is None else method(p, x, ash=ash)
            if not same_bits(by_method, got):
                mismatches.append((name, p, x, composition, ash, "method", by_method, got))
        if not same_bits(got, expected):
            mismatches.append((name, p, x, composition, ash, got, expected))
    assert not mismatches, mismatches[:10]
    assert sum(math.isnan(number(v)) for v in values.values() if v != "" and not v.startswith('"')) > 0

    # arrays give the bits of the scalar calls
    gas = Gas(ROWS, "volume")
    for name, has_ash in PROPERTY_ROWS:
        if name.endswith("Y"):
            state = PROPERTY.match(name).group(2)
            p, x = np.array(STATES[state], dtype=float).T
            method = getattr(gas, name[:-1])
            arrays = method(p, x, 0.1) if has_ash else method(p, x)
            scalars = [method(a, b, 0.1) if has_ash else method(a, b) for a, b in zip(p, x)]
            assert all(same_bits(a, b) for a, b in zip(arrays, scalars)), name


def test_error_texts_are_the_addins(tmp_path):
    values = host_values(tmp_path, [("D1", '=h_ptX(1;100;"Xenon")'), ("D2", "=h_ptX(1;100;A6:B6)"),
                                    ("D3", "=h_ptY(1;100;A8:B9)")])
    cases = [("Xenon", "mass"), ({"N2": 90}, "mass"), ({"Xe": 50, "N2": 50}, "volume")]
    for cell, (composition, basis) in zip(("D1", "D2", "D3"), cases):
        with pytest.raises(CompositionError) as refused:
            Gas(composition, basis)
        assert f'"{refused.value.text}"' == values[cell]


many = [("N2", 100 / 31)] * 31


@pytest.mark.parametrize("composition, message_id, message", [
    ("Xenon", 1017, "#Invalid gas name! ('Xenon')"),
    ("", 1017, "#Invalid gas name!"),
    ({"Xe": 50, "N2": 50}, 1015, "#Invalid gas component name! ('Xe')"),
    ({}, 1015, "#Invalid gas component name! (no component with a content)"),
    ({"N2": 0, "O2": 0}, 1015, "#Invalid gas component name! (no component with a content)"),
    ({1: 100}, 1015, "#Invalid gas component name! (1 is no name)"),
    ({"N2": 90}, 1016, "#Sum of the components is not equal 100%! (sum 90 %)"),
    ({"N2": 103, "O2": 0.5}, 1016, "#Sum of the components is not equal 100%! (sum 103.5 %)"),
    ({"N2": 110, "O2": -10}, 1016, "#Sum of the components is not equal 100%! ('O2': -10 %)"),
    ({"N2": float("nan")}, 1015, "#Invalid gas component name! (no component with a content)"),
    (many, 1014, "#Invalid gas mixture composition! (more than 30 entries)"),
    (42, 1014, "#Invalid gas mixture composition! (a name, a dict or (name, percent) pairs, not 42)"),
    ([("N2",)], 1014, "#Invalid gas mixture composition! (a row is a pair of name and percent, not ('N2',))"),
    ({"N2": "79", "O2": 21}, 1014, "#Invalid gas mixture composition! ('N2': '79' is no number)"),
])
def test_refused_compositions(composition, message_id, message):
    for basis in ("mass", "volume"):
        with pytest.raises(CompositionError) as refused:
            Gas(composition, basis)
        assert isinstance(refused.value, ValueError)
        assert refused.value.message_id == message_id
        assert str(refused.value).startswith(message)
        assert str(refused.value).startswith(refused.value.text)
    with pytest.raises(CompositionError):
        kalvora.h_ptX(1, 100, composition)


@pytest.mark.parametrize("composition, basis, mass_percent", [
    (None, "mass", Gas("DryAir").mass_percent()),
    ("naturalGAS", "mass", Gas("NaturalGas").mass_percent()),
    ("co2", "volume", {"CO2": 100.0}),
    ({"N2": 79, "O2": 21}, "mass", {"N2": 79.0, "O2": 21.0}),
    ([("N2", 79), ("O2", 21.0)], "mass", {"N2": 79.0, "O2": 21.0}),
    ((("n2", np.float64(79)), ("O2", np.int64(21)), ("Ar", 0)), "mass", {"N2": 79.0, "O2": 21.0}),
    ({"N2": 78, "O2": 20}, "mass", {"N2": 78.0, "O2": 20.0}),
])
def test_accepted_compositions(composition, basis, mass_percent):
    gas = Gas(composition, basis)
    assert gas.mass_percent() == pytest.approx(mass_percent, rel=1e-15)
    assert list(gas.mass_percent()) == list(mass_percent)


def test_volume_basis_and_constants():
    air = Gas({"N2": 79, "O2": 21}, basis="volume")
    assert air.volume_percent() == pytest.approx({"N2": 79, "O2": 21}, rel=1e-12)
    assert air.mass_percent()["O2"] > 21
    assert air.M == pytest.approx(0.79 * 28.0134 + 0.21 * 31.9988, rel=1e-4)
    assert air.R == pytest.approx(8.314472 / air.M, rel=1e-12)
    assert kalvora.X_Y({"N2": 79, "O2": 21}) == air.mass_percent()
    assert kalvora.Y_X(air.mass_percent()) == pytest.approx(air.volume_percent(), rel=1e-12)
    assert kalvora.M_Y({"N2": 79, "O2": 21}) == air.M
    with pytest.raises(ValueError):
        Gas(None, basis="weight")


def test_the_methods_and_twins_follow_the_table():
    twins = [row[0] for row in GAS_ROWS if row[0] not in ("X_Y", "Y_X")] + ["X_Y", "Y_X"]
    assert all(callable(getattr(kalvora, name)) and name in kalvora.__all__ for name in twins)
    methods = sorted({PROPERTY.match(name).group(1) for name, _ in PROPERTY_ROWS})
    assert len(methods) == 30
    for method in methods:
        assert getattr(Gas, method).__qualname__ == f"Gas.{method}"
    assert "ashContent [kg/kg]" in Gas.h_pt.__doc__ and "Composition" not in Gas.h_pt.__doc__
    assert "ashContent" not in Gas.rho_pt.__doc__
    assert Gas.h_pt.__doc__ == kalvora.help("Gas.h_pt")
    assert "volumeComposition" in kalvora.h_ptY.__doc__
    assert "Энтальпия газа" in kalvora.help("h_ptY", "ru")


def test_numpy_scalars_arrays_and_threads():
    gas = Gas("NaturalGas")
    h = gas.h_pt(1, 100)
    assert isinstance(h, float)
    grid = gas.h_pt(np.array([[1.0], [10.0]]), np.array([0.0, 100.0, 500.0]), ash=0.05)
    assert grid.shape == (2, 3) and grid[1, 1] == gas.h_pt(10, 100, 0.05)
    with np.errstate(all="raise"):
        assert np.isnan(gas.t_ph(1, [1e9, np.nan])).all()
    rng = np.random.default_rng(3)
    p, hs = rng.uniform(1, 10, 50_000), rng.uniform(-100, 3000, 50_000)
    try:
        kalvora.set_num_threads(1)
        one = gas.t_ph(p, hs, 0.02)
        kalvora.set_num_threads(2)
        two = gas.t_ph(p, hs, 0.02)
    finally:
        kalvora.set_num_threads(1)
    assert np.array_equal(one.view(np.uint64), two.view(np.uint64))


def test_pandas_series_are_aligned_and_keep_their_index():
    gas = Gas("FlueGas")
    p = pd.Series([1.0, 2.0, 3.0], index=["a", "b", "c"], name="x")
    t = pd.Series([300.0, 200.0, 100.0], index=["c", "b", "a"], name="x")
    ash = pd.Series([0.0, 0.1, 0.2], index=["b", "a", "c"])
    h = gas.h_pt(p, t, ash)
    assert isinstance(h, pd.Series)
    assert sorted(h.index) == ["a", "b", "c"]
    assert h["a"] == gas.h_pt(1.0, 100.0, 0.1) and h["c"] == gas.h_pt(3.0, 300.0, 0.2)
    same = gas.rho_pt(p, 20.0)
    assert list(same.index) == ["a", "b", "c"] and same.name == "x"


def test_pickling_by_reference():
    gas = Gas({"CH4": 95, "C2H6": 5}, basis="volume")
    back = pickle.loads(pickle.dumps(gas))
    assert back == gas and back.mass_percent() == gas.mass_percent()
    method = pickle.loads(pickle.dumps(gas.t_ph))
    assert method(1, 500) == gas.t_ph(1, 500)
    assert pickle.loads(pickle.dumps(kalvora.h_ptX)) is kalvora.h_ptX
    error = pickle.loads(pickle.dumps(CompositionError(1016, "(sum 90 %)")))
    assert str(error) == "#Sum of the components is not equal 100%! (sum 90 %)"
