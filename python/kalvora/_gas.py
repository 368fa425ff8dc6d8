"""Ideal-gas mixtures: Gas, its property methods and the worksheet twins h_ptX, h_ptY, ...
all made from the table of worksheet functions, over the core's composition rules."""

import functools
import numbers
import re
from collections.abc import Mapping

import numpy as np

from . import _core
from ._functions import ROWS, CatalogueError, function_help
from ._vectorise import apply_elementwise

_INVALID_COMPOSITION = _core.error_ids["invalid_composition"]
_INVALID_COMPONENT_NAME = _core.error_ids["invalid_component_name"]
_SUM_NOT_100 = _core.error_ids["sum_not_100"]
_INVALID_GAS_NAME = _core.error_ids["invalid_gas_name"]


class CompositionError(CatalogueError):
    """A gas composition the worksheet would refuse: the catalogue's text (``text``,
    ``message_id``) and what caused it (``detail``: the name, or the sum)."""


def _refusal(message_id, name, total):
    if message_id in (_INVALID_GAS_NAME, _INVALID_COMPONENT_NAME):
        detail = f"({name!r})" if name else "(no component with a content)"
    elif message_id == _SUM_NOT_100:
        detail = f"({name!r}: {total:g} %)" if name else f"(sum {total:g} %)"
    else:
        detail = f"(more than {len(_core.gas_components)} entries)"
    return CompositionError(message_id, detail)


def _rows(composition):
    """(name, percent) rows of a dict or a sequence of pairs, or CompositionError."""
    items = composition.items() if isinstance(composition, Mapping) else composition
    rows = []
    try:
        iterator = iter(items)
    except TypeError:
        raise CompositionError(_INVALID_COMPOSITION, f"(a name, a dict or (name, percent) pairs, not {composition!r})") from None
    for row in iterator:
        if isinstance(row, (str, bytes)) or not hasattr(row, "__len__") or len(row) != 2:
            raise CompositionError(_INVALID_COMPOSITION, f"(a row is a pair of name and percent, not {row!r})")
        name, percent = row
        if not isinstance(name, str):
            raise CompositionError(_INVALID_COMPONENT_NAME, f"({name!r} is no name)")
        if isinstance(percent, bool) or not isinstance(percent, (numbers.Real, np.floating, np.integer)):
            raise CompositionError(_INVALID_COMPOSITION, f"({name!r}: {percent!r} is no number)")
        rows.append((name, float(percent)))
    return rows


def _mixture(composition, basis):
    if composition is None:
        result = _core.default_mixture()
    elif isinstance(composition, str):
        result = _core.mixture_of_name(composition)
    else:
        result = _core.mixture_of_rows(_rows(composition), basis == "volume")
    mixture, message_id, name, total = result
    if mixture is None:
        raise _refusal(message_id, name, total)
    return mixture


def _frozen(composition):
    """The composition as a value, hashable where its parts are, that constructs the same
    gas again: rows become tuples, a dict its items."""
    if composition is None or isinstance(composition, str):
        return composition
    items = composition.items() if isinstance(composition, Mapping) else composition
    try:
        return tuple(tuple(row) if not isinstance(row, (str, bytes)) else row for row in items)
    except TypeError:
        return composition


class Gas:
    """An ideal-gas mixture.

    ``composition``: omitted (dry air); a built-in mixture ("DryAir", "Air", "FlueGas",
    "NaturalGas") or one component ("CO2"), any letter case; a dict ``{"N2": 79, "O2":
    21}`` or a sequence of (name, percent) pairs, which must add up to 100 within 3
    percentage points (rows with 0 are skipped). ``basis``: "mass" or "volume", how the
    percentages are meant. A wrong composition raises CompositionError.

    The properties are methods named as the worksheet quantities: ``h_pt(p, t, ash=0)``,
    ``t_ph(p, h, ash=0)``, ``rho_ps(p, s)``, ...; p [bar], t [°C], h [kJ/kg],
    s [kJ/(kg·K)], ash [kg/kg]. A state that no temperature between 200 K and 6000 K
    reaches gives NaN.
    """

    __slots__ = ("_composition", "_basis", "_mixture")

    def __init__(self, composition=None, basis="mass"):
        if basis not in ("mass", "volume"):
            raise ValueError(f"basis must be 'mass' or 'volume', not {basis!r}")
        self._mixture = _mixture(composition, basis)
        self._composition = _frozen(composition)
        self._basis = basis

    def __reduce__(self):
        return (Gas, (self._composition, self._basis))

    def __repr__(self):
        if self._composition is None or isinstance(self._composition, str):
            return f"Gas({self._composition!r})" if self._basis == "mass" else f"Gas({self._composition!r}, basis='volume')"
        return f"Gas({dict(self._composition)!r}, basis={self._basis!r})"

    def __eq__(self, other):
        return isinstance(other, Gas) and self.mass_percent() == other.mass_percent()

    def __hash__(self):
        return hash(tuple(self.mass_percent().items()))

    @property
    def M(self):
        """Molar mass, kg/kmol."""
        return self._mixture.molar_mass()

    @property
    def R(self):
        """Specific gas constant, kJ/(kg·K)."""
        return self._mixture.gas_constant()

    def mass_percent(self):
        """The composition in mass percent, {component: percent} in entry order."""
        out = {}
        for name, fraction in self._mixture.entries():
            out[name] = out.get(name, 0.0) + fraction * 100
        return out

    def volume_percent(self):
        """The composition in volume (mole) percent, {component: percent} in entry order."""
        out = {}
        for (name, _), fraction in zip(self._mixture.entries(), self._mixture.volume_fractions()):
            out[name] = out.get(name, 0.0) + fraction * 100
        return out

    def _evaluate(self, name, args):
        return apply_elementwise(functools.partial(_evaluate_arrays, self._mixture, name), getattr(self, name), args)


_NO_ASH = np.zeros(1)


def _evaluate_arrays(mixture, name, p, x, ash=_NO_ASH):
    return mixture.evaluate(name, p, x, ash)


# One method per pair of state and ash: the argument names say the state.
def _method_pt(name):
    def method(self, p, t):
        return self._evaluate(name, (p, t))
    return method


def _method_pt_ash(name):
    def method(self, p, t, ash=0.0):
        return self._evaluate(name, (p, t, ash))
    return method


def _method_ph_ash(name):
    def method(self, p, h, ash=0.0):
        return self._evaluate(name, (p, h, ash))
    return method


def _method_ps(name):
    def method(self, p, s):
        return self._evaluate(name, (p, s))
    return method


def _method_ps_ash(name):
    def method(self, p, s, ash=0.0):
        return self._evaluate(name, (p, s, ash))
    return method


_METHODS = {("pt", False): _method_pt, ("pt", True): _method_pt_ash, ("ph", True): _method_ph_ash,
            ("ps", False): _method_ps, ("ps", True): _method_ps_ash}

# Properties by a state: h_ptX, t_phY, rho_psX, ... (the X and Y rows name the same method).
_PROPERTY = re.compile(r"^([a-z]+_p[hst])([XY])$")
PROPERTY_METHODS = []
for _row in ROWS.values():
    _match = _PROPERTY.match(_row.name)
    if _row.subsystem != "gas" or _match is None or _match.group(2) != "X":
        continue
    _method_name = _match.group(1)
    _has_ash = len(_row.argument_help_ids) == 4
    _method = _METHODS[(_method_name[-2:], _has_ash)](_method_name)
    _method.__name__ = _method_name
    _method.__qualname__ = f"Gas.{_method_name}"
    _method.__module__ = "kalvora"
    _method.__doc__ = function_help("Gas." + _method_name)
    setattr(Gas, _method_name, _method)
    PROPERTY_METHODS.append(_method_name)

Gas.__module__ = "kalvora"
CompositionError.__module__ = "kalvora"


@functools.lru_cache(maxsize=64)
def _cached_gas(composition, basis):
    return Gas(composition, basis)


def _gas(composition, basis):
    try:
        return _cached_gas(_frozen(composition), basis)
    except TypeError:  # not hashable: a percent that is no number, an odd row
        return Gas(composition, basis)


def _twin_property(name, method_name, basis, has_ash):
    if has_ash:
        def twin(p, x, composition=None, ash=0.0):
            return getattr(_gas(composition, basis), method_name)(p, x, ash)
    else:
        def twin(p, x, composition=None):
            return getattr(_gas(composition, basis), method_name)(p, x)
    return twin


def _twin_constant(attribute, basis):
    def twin(composition=None):
        return getattr(_gas(composition, basis), attribute)
    return twin


def _twin_conversion(method_name, basis):
    def twin(composition):
        return getattr(_gas(composition, basis), method_name)()
    return twin


def gas_twins():
    """The gas worksheet functions under their names, as Python functions."""
    twins = {}
    for row in ROWS.values():
        if row.subsystem != "gas":
            continue
        basis = "volume" if row.family.endswith("_y") else "mass"
        match = _PROPERTY.match(row.name)
        if match is not None:
            twin = _twin_property(row.name, match.group(1), basis, len(row.argument_help_ids) == 4)
        elif row.name in ("M_X", "M_Y", "R_X", "R_Y"):
            twin = _twin_constant(row.name[0], basis)
        elif row.name == "X_Y":
            twin = _twin_conversion("mass_percent", basis)
        elif row.name == "Y_X":
            twin = _twin_conversion("volume_percent", basis)
        else:
            continue
        twin.__name__ = twin.__qualname__ = row.name
        twin.__module__ = "kalvora"
        twin.__doc__ = function_help(row.name)
        twins[row.name] = twin
    return twins
