"""Water and steam (IAPWS-IF97) and ideal-gas mixture properties, the functions of the
Kalvora add-in for Excel, in the same units and with the same results to the last bit.

Water: ``kalvora.h_pt(p_bar, t_C)`` and the other 86 water functions are numpy ufuncs:
scalars give floats, arrays broadcast, pandas Series keep their index, Dask arrays stay
lazy; a point outside the range of validity gives NaN.

Gas: ``kalvora.Gas(composition=None, basis="mass")`` and its property methods
(``Gas("NaturalGas").h_pt(p, t)``), or the worksheet forms ``kalvora.h_ptX(p, t,
composition, ash=0)`` and ``kalvora.h_ptY(...)``.

Custom media: ``kalvora.Medium.load(path)`` and ``Medium.save(path)`` for .cmp files.

Help: every function's docstring, ``kalvora.help(name, "ru")`` in Russian.
"""

from . import _core
from ._core import get_num_threads, set_num_threads
from ._functions import function_help as _function_help
from ._gas import CompositionError, Gas, gas_twins as _gas_twins
from ._medium import Medium, MediumError

__version__ = _core.__dict__.get("__version__", "")

# The water functions are the core's ufuncs themselves: numpy pickles a ufunc by its
# name as an attribute of an importable module, which this is.
for _name in _core.water_functions:
    globals()[_name] = getattr(_core, _name)

# The gas functions under their worksheet names (h_ptX, h_ptY, M_X, X_Y, ...).
_twins = _gas_twins()
for _name, _function in _twins.items():
    globals()[_name] = _function


def help(name, language="en"):
    """The help of worksheet function `name` (``"h_pt"``, ``"h_ptX"``, or a Gas method such
    as ``"h_pt"`` of a gas written ``"Gas.h_pt"``): what it gives and each argument with
    its unit, in English (``"en"``) or Russian (``"ru"``)."""
    return _function_help(name, language)


__all__ = (
    list(_core.water_functions)
    + list(_twins)
    + ["Gas", "CompositionError", "Medium", "MediumError", "help", "set_num_threads", "get_num_threads"]
)

del _name, _function, _twins
