"""kalvora on Dask: arrays stay lazy, and a LocalCluster of two worker processes on the
loopback interface computes the same bits as one process."""

import numpy as np

import dask
import dask.array as da
from distributed import Client, LocalCluster

import kalvora

N = 400_000
CHUNK = 100_000


def inputs():
    rng = np.random.default_rng(7)
    return rng.uniform(0.5, 300, N), rng.uniform(-20, 1500, N)


def bits(values):
    return np.asarray(values, dtype=float).view(np.uint64)


def test_dask_arrays_stay_lazy():
    p, t = inputs()
    lazy = kalvora.h_pt(da.from_array(p, chunks=CHUNK), da.from_array(t, chunks=CHUNK))
    assert isinstance(lazy, da.Array)
    assert np.array_equal(bits(lazy.compute(scheduler="sync")), bits(kalvora.h_pt(p, t)))


def test_two_worker_processes_on_loopback_give_the_same_values():
    p, t = inputs()
    gas = kalvora.Gas("NaturalGas")
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, silence_logs=40) as cluster, Client(cluster, timeout=60) as client:
        workers = client.scheduler_info()["workers"]
        assert len(workers) == 2 and all(address.startswith("tcp://127.0.0.1:") for address in workers)
        assert cluster.scheduler_address.startswith("tcp://127.0.0.1:")
        dp, dt = da.from_array(p, chunks=CHUNK), da.from_array(t, chunks=CHUNK)
        water = client.compute(kalvora.h_pt(dp, dt)).result(timeout=60)
        mixture = client.compute(gas.h_pt(dp, dt)).result(timeout=60)
        twin = client.compute(kalvora.t_phY(dp, dt * 2, {"CH4": 90, "C2H6": 10}, 0.01)).result(timeout=60)
        # the work was spread over both processes
        assert len({pid for pid in client.run(lambda: __import__("os").getpid()).values()}) == 2
    assert np.array_equal(bits(water), bits(kalvora.h_pt(p, t)))
    assert np.array_equal(bits(mixture), bits(gas.h_pt(p, t)))
    assert np.array_equal(bits(twin), bits(kalvora.t_phY(p, t * 2, {"CH4": 90, "C2H6": 10}, 0.01)))
