"""Elementwise evaluation of the gas properties over what a user passes: scalars give
floats, numpy arrays broadcast, pandas Series keep their (aligned) index, Dask arrays
stay lazy. The water functions are numpy ufuncs and get all this from numpy itself."""

import functools

import numpy as np


def _is_dask(value):
    return type(value).__module__.startswith("dask.")


def _is_series(value):
    return type(value).__module__.startswith("pandas.") and type(value).__name__ == "Series"


def apply_elementwise(evaluate, method, args):
    """evaluate(*flat float arrays, each of n elements or of one) over the broadcast of
    args; for Dask arrays method(*blocks) on each block, so method must pickle."""
    if any(_is_dask(a) for a in args):
        import dask.array as da
        arrays = [a for a in args if _is_dask(a) or np.ndim(a) > 0]
        broadcast = iter(da.broadcast_arrays(*[da.asarray(a) for a in arrays]))
        lazy = [next(broadcast) if _is_dask(a) or np.ndim(a) > 0 else a for a in args]
        return da.map_blocks(method, *lazy, dtype=float)

    series = [a for a in args if _is_series(a)]
    if series:
        index = series[0].index
        if any(not s.index.equals(index) for s in series[1:]):
            # numpy's ufuncs align Series on the union of their indexes
            index = functools.reduce(lambda a, b: a.union(b), (s.index for s in series))
        values = [a.reindex(index).to_numpy(dtype=float) if _is_series(a) else a for a in args]
        result = apply_elementwise(evaluate, method, values)
        names = {s.name for s in series}
        return type(series[0])(result, index=index, name=names.pop() if len(names) == 1 else None)

    arrays = [np.asarray(a, dtype=float) for a in args]
    shape = np.broadcast_shapes(*(a.shape for a in arrays))
    flat = [a.reshape(1) if a.size == 1 else np.ascontiguousarray(np.broadcast_to(a, shape)).reshape(-1)
            for a in arrays]
    if any(a.size == 0 for a in arrays):
        return np.empty(shape)
    result = evaluate(*flat)
    if shape == ():
        return float(result[0])
    return result.reshape(shape)
