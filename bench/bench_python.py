"""The Python package against the plain C++ loop and the pure-Python IF97 peer.

    cmake --build build/linux --target kalvora_python bench_loops
    PYTHONPATH=build/linux/python /usr/bin/python3 bench/bench_python.py [--no-cluster]

Prints ns per element over 10^6 inputs for the C++ loop (build/linux/bench/bench_loops),
the ufunc or Gas method on 1 and 2 threads; µs per scalar call of kalvora.h_pt and of
python3-iapws's IAPWS97(P=..., T=...).h; and the throughput of a LocalCluster of two
worker processes on 127.0.0.1 over 10^7 (p, T) pairs. The inputs spread as
bench_loops.cpp's: lo + (hi - lo) ((7919 i) mod n) / n. On a shared machine, read the
best of the repetitions.
"""

import argparse
import json
import os
import subprocess
import sys
import time
import timeit

import numpy as np

import kalvora

N = 1_000_000


def spread(lo, hi, n=N):
    return lo + (hi - lo) * ((np.arange(n, dtype=np.int64) * 7919) % n) / n


def best_ns_per_element(call, repeat):
    """(processor time, wall time) per element, each the best of `repeat` runs. Google
    Benchmark reports the C++ loop by processor time, which other programs on a shared
    machine disturb least; more threads show in the wall time."""
    cpu = wall = float("inf")
    for _ in range(repeat):
        cpu_start, wall_start = time.process_time(), time.perf_counter()
        call()
        cpu = min(cpu, time.process_time() - cpu_start)
        wall = min(wall, time.perf_counter() - wall_start)
    return cpu / N * 1e9, wall / N * 1e9


def cpp_loop(binary, name, repeat):
    """ns per element of one loop of bench_loops, the best of `repeat` runs; run just
    before the Python figures of the same function, so that both see the same load."""
    if not os.path.exists(binary):
        return float("nan")
    out = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_repetitions={repeat}",
                          f"--benchmark_filter=^{name}$"], check=True, capture_output=True, text=True).stdout
    return min(1e9 / run["items_per_second"] for run in json.loads(out)["benchmarks"]
               if run.get("run_type") != "aggregate")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--loops", default="build/linux/bench/bench_loops")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--no-cluster", action="store_true")
    parser.add_argument("--cluster-n", type=int, default=10_000_000)
    args = parser.parse_args()

    gas = kalvora.Gas("NaturalGas")
    cases = [
        ("h_pt", "loop_h_pt", lambda: kalvora.h_pt(p_w, t_w)),
        ("t_ph", "loop_t_ph", lambda: kalvora.t_ph(p_w, h_w)),
        ("tsat_p", "loop_tsat_p", lambda: kalvora.tsat_p(p_s)),
        ('Gas("NaturalGas").h_pt', "loop_gas_h_pt", lambda: gas.h_pt(p_g, t_g)),
        ('Gas("NaturalGas").t_ph', "loop_gas_t_ph", lambda: gas.t_ph(p_g, h_g)),
    ]
    p_w, t_w, h_w = spread(1, 200), spread(20, 600), spread(100, 3500)
    p_s = spread(0.1, 200)
    p_g, t_g, h_g = spread(1, 10), spread(0, 1500), spread(0, 4000)

    print(f"ns per element, {N} inputs, best of {args.repeat}: processor time (C++ loop, 1 thread) and wall time")
    print(f"{'function':26} {'C++ loop':>9} {'1 thread':>9} {'/ C++':>6} {'wall 1':>9} {'wall 2':>9}")
    for name, loop, call in cases:
        call()
        results = []
        for threads in (1, 2):
            kalvora.set_num_threads(threads)
            results.append(best_ns_per_element(call, args.repeat))
        kalvora.set_num_threads(1)
        cpp = cpp_loop(args.loops, loop, args.repeat)
        one, two = results
        print(f"{name:26} {cpp:9.1f} {one[0]:9.1f} {one[0] / cpp:6.2f} {one[1]:9.1f} {two[1]:9.1f}")

    calls = 200_000
    # processor time, as for the loops
    ours = min(timeit.repeat(lambda: kalvora.h_pt(10.0, 100.0), timer=time.process_time, number=calls,
                             repeat=3)) / calls * 1e6
    print(f"\nµs per scalar call: kalvora.h_pt(10.0, 100.0) {ours:.3f}", end="")
    try:
        from iapws import IAPWS97
        peer_calls = 300
        peer = min(timeit.repeat(lambda: IAPWS97(P=1.0, T=373.15).h, timer=time.process_time, number=peer_calls,
                                 repeat=3)) / peer_calls * 1e6
        print(f", iapws IAPWS97(P=1.0, T=373.15).h {peer:.1f}: {peer / ours:.0f} times faster")
        print(f"  same state: kalvora {kalvora.h_pt(10.0, 100.0):.6f}, iapws {IAPWS97(P=1.0, T=373.15).h:.6f} kJ/kg")
    except ImportError:
        print(" (python3-iapws is not installed)")

    if not args.no_cluster:
        cluster_throughput(args.cluster_n, gas)


def cluster_throughput(n, gas):
    import dask.array as da
    from distributed import Client, LocalCluster, wait

    chunk = 1_000_000
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, silence_logs=40) as cluster, Client(cluster) as client:
        client.wait_for_workers(2)
        print(f"\nLocalCluster, 2 worker processes on 127.0.0.1, {n:.0e} (p, t) pairs in chunks of {chunk:.0e},"
              " the inputs on the workers, the sum back:")
        for name, make in (("kalvora.h_pt", kalvora.h_pt), ('Gas("NaturalGas").h_pt', gas.h_pt)):
            best = float("inf")
            for _ in range(3):
                # fresh inputs each time: the same keys would find the last results still held
                p, t = client.persist([da.random.uniform(1, 200, n, chunks=chunk),
                                       da.random.uniform(20, 600, n, chunks=chunk)])
                wait([p, t])
                start = time.perf_counter()
                da.nansum(make(p, t)).compute()
                best = min(best, time.perf_counter() - start)
            print(f"  {name:24} {best:.2f} s, {n / best / 1e6:.1f} million elements/s")
        local_p, local_t = p.compute(), t.compute()
        same = all(np.array_equal(make(p, t).compute().view(np.uint64), make(local_p, local_t).view(np.uint64))
                   for make in (kalvora.h_pt, gas.h_pt))
        print(f"  same bits as one process: {same}")


if __name__ == "__main__":
    sys.exit(main())
