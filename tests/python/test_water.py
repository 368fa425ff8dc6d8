"""The water functions of kalvora: the add-in's own exports give the same bits on a grid
with the region edges, failure points, NaN and infinities; and the numpy behaviour."""

import ctypes
import os
import pickle
import threading
import warnings

import numpy as np
import pandas as pd
import pytest

import kalvora
from kalvora import _core

ADDIN = os.environ.get("KALVORA_ADDIN", "build/linux/Kalvora64.so")

inf, nan = float("inf"), float("nan")
# p [bar]: below 0, the triple-point pressure, the region 3 boundary at 623.15 K, the
# critical pressure, the 500 and 1000 bar limits and beyond.
PRESSURES = [-1, 0, 0.00611213, 0.0061121, 0.0611213, 0.1, 1, 10, 100, 165.29164253, 165.3, 220.64, 220.65, 250,
             500, 500.0000001, 1000, 1000.000001, 1e6, nan, inf, -inf]
# t [°C]: 0, the triple point, 350 (the region 3 corner), the critical point, the
# region 2/3 boundary near 590, the 800 °C limit of region 2, 2000 °C and beyond.
TEMPERATURES = [-1, -1e-9, 0, 0.01, 100, 350, 373.946, 373.95, 590, 800, 800.000001, 1000, 2000, 2000.0001, nan,
                inf, -inf]
ENTHALPIES = [-10, 0, 100, 419.77, 1000, 1670, 2000, 2087.5, 2500, 2800, 3500, 4000, 6000, 8000, nan, inf, -inf]
ENTROPIES = [-0.1, 0, 1, 3, 3.778, 4.412, 5, 5.21, 6, 7, 8, 9, 11.9, 12, nan, inf, -inf]
QUALITIES = [-0.1, 0, 0.5, 1, 1.1, nan, inf, -inf]
SECOND = {"water_pt": TEMPERATURES, "water_ph": ENTHALPIES, "water_ps": ENTROPIES, "water_px": QUALITIES}
SINGLE = {"water_p": PRESSURES, "water_t": TEMPERATURES}

WATER_ROWS = [row for row in _core.function_rows if row[1] == "water"]


@pytest.fixture(scope="module")
def addin():
    return ctypes.CDLL(os.path.abspath(ADDIN))


def bits(values):
    return np.asarray(values, dtype=float).view(np.uint64)


def test_the_87_water_functions_are_the_tables():
    assert len(WATER_ROWS) == 87
    assert list(_core.water_functions) == [row[0] for row in WATER_ROWS]
    assert all(isinstance(getattr(kalvora, row[0]), np.ufunc) for row in WATER_ROWS)
    assert set(_core.water_functions) <= set(kalvora.__all__)


@pytest.mark.parametrize("name, family", [(row[0], row[2]) for row in WATER_ROWS])
def test_same_bits_as_the_addin(addin, name, family):
    exported = getattr(addin, name)
    exported.restype = ctypes.c_double
    ufunc = getattr(kalvora, name)
    if family in SINGLE:
        x = np.array(SINGLE[family], dtype=float)
        exported.argtypes = [ctypes.c_double]
        expected = [exported(v) for v in x]
        got = ufunc(x)
    else:
        p, y = np.meshgrid(np.array(PRESSURES, dtype=float), np.array(SECOND[family], dtype=float))
        exported.argtypes = [ctypes.c_double, ctypes.c_double]
        expected = [exported(a, b) for a, b in zip(p.ravel(), y.ravel())]
        got = ufunc(p, y).ravel()
    assert np.array_equal(bits(got), bits(expected)), name
    assert np.isfinite(got).any()  # the grid reaches the range of validity


def test_scalars_give_floats_and_arrays_broadcast():
    h = kalvora.h_pt(10, 100)
    assert isinstance(h, float) and round(h, 2) == 419.77
    table = kalvora.h_pt(np.array([[1.0], [10.0], [100.0]]), np.array([20.0, 100.0, 300.0, 500.0]))
    assert table.shape == (3, 4)
    assert table[1, 1] == h
    assert kalvora.tsat_p([1.0, 10.0]).tolist() == [kalvora.tsat_p(1.0), kalvora.tsat_p(10.0)]


def test_outside_the_range_nan_without_warning():
    with warnings.catch_warnings(), np.errstate(all="raise"):
        warnings.simplefilter("error")
        assert np.isnan(kalvora.h_pt(2000, 100))
        assert np.isnan(kalvora.h_pt(nan, 100))
        assert np.isnan(kalvora.tsat_p(np.array([nan, -1, inf, 1e9]))).all()
        big = np.full(100_000, 10.0)
        big[::7] = nan
        assert np.isnan(kalvora.t_ph(big, 419.77)).sum() == len(big[::7])


@pytest.mark.parametrize("name", ["h_pt", "t_ph", "x_ps", "tsat_p", "lam_pt"])
def test_one_and_two_threads_give_the_same_bits(name):
    rng = np.random.default_rng(18)
    p = rng.uniform(0.01, 1100, 200_001)
    y = rng.uniform(-10, 4000, 200_001)
    ufunc = getattr(kalvora, name)
    args = (p,) if ufunc.nin == 1 else (p, y)
    try:
        kalvora.set_num_threads(1)
        one = ufunc(*args)
        kalvora.set_num_threads(2)
        assert kalvora.get_num_threads() == 2
        two = ufunc(*args)
        strided = ufunc(*(a[::3] for a in args))
    finally:
        kalvora.set_num_threads(1)
    assert np.array_equal(bits(one), bits(two))
    assert np.array_equal(bits(strided), bits(one[::3]))
    with pytest.raises(ValueError):
        kalvora.set_num_threads(0)


def test_the_loop_runs_without_the_gil():
    kalvora.h_pt(np.full(10_000, 10.0), 100.0)
    assert not _core._last_loop_held_gil()
    # and so other threads run meanwhile
    results = {}
    threads = [threading.Thread(target=lambda k=k: results.__setitem__(k, kalvora.h_pt(np.full(50_000, 10.0 + k), 100.0)))
               for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results[1][0] == kalvora.h_pt(11.0, 100.0)


def test_pandas_series_keep_their_index_and_align():
    p = pd.Series([1.0, 10.0, 100.0], index=["a", "b", "c"], name="p")
    t = pd.Series([300.0, 200.0, 100.0], index=["c", "b", "a"])
    h = kalvora.h_pt(p, t)
    assert isinstance(h, pd.Series)
    assert h["a"] == kalvora.h_pt(1.0, 100.0) and h["c"] == kalvora.h_pt(100.0, 300.0)
    assert list(kalvora.tsat_p(p).index) == ["a", "b", "c"]


def test_functions_pickle_by_reference():
    for name in ("h_pt", "sig_t", "tsat_p"):
        ufunc = getattr(kalvora, name)
        data = pickle.dumps(ufunc)
        assert len(data) < 100
        assert pickle.loads(data) is ufunc


def test_help_from_the_catalogue():
    doc = kalvora.h_pt.__doc__
    assert "Water enthalpy as a function of pressure and temperature" in doc
    assert "pressure [bar]" in doc and "temperature [°C]" in doc
    assert kalvora.help("h_pt") in doc
    russian = kalvora.help("h_pt", "ru")
    assert "Энтальпия воды" in russian and "давление [бар]" in russian
    assert "vapourQuality [-]" in kalvora.help("h_px")
    with pytest.raises(ValueError):
        kalvora.help("h_pt", "de")
    with pytest.raises(ValueError):
        kalvora.help("no_such_function")
