"""Builds the Python package kalvora (python/kalvora) and its extension module
kalvora._core from the sources listed in python/sources.txt, with pybind11's helpers:

    python3 -m venv --system-site-packages .venv
    .venv/bin/pip install --no-build-isolation .

The message catalogue's table is generated first by the same CMake script the add-in's
build uses, so cmake must be on the PATH."""

import re
import shutil
import subprocess
import sys
from pathlib import Path

import numpy
from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

root = Path(__file__).resolve().parent
version = re.search(r"project\(Kalvora VERSION ([0-9.]+)", (root / "CMakeLists.txt").read_text()).group(1)


def module_sources():
    system = "windows" if sys.platform == "win32" else "linux"
    sources = []
    for line in (root / "python" / "sources.txt").read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if ":" in line.split("/")[0]:
            only, line = line.split(":", 1)
            if only != system:
                continue
        sources.append(line)
    return sources


def catalogue_table():
    """resources/messages.txt as the compiled-in table of the Linux add-in."""
    out = Path("build") / "python-setup" / "catalogue_table.cpp"
    out.parent.mkdir(parents=True, exist_ok=True)
    cmake = shutil.which("cmake")
    if cmake is None:
        sys.exit("setup.py: cmake is needed to generate the message catalogue (apt-get install cmake)")
    subprocess.run([cmake, f"-DFORMAT=cpp", f"-DVERSION={version}", "-DINPUT=resources/messages.txt",
                    f"-DOUTPUT={out}", "-P", "cmake/catalogue_sources.cmake"], check=True, cwd=root)
    return str(out)


ParallelCompile("KALVORA_BUILD_JOBS", default=2).install()

extension = Pybind11Extension(
    "kalvora._core",
    module_sources() + [catalogue_table()],
    include_dirs=[".", "python/src", numpy.get_include()],
    define_macros=[("KALVORA_VERSION", f'"{version}"')],
    cxx_std=20,
)

setup(
    version=version,
    packages=["kalvora"],
    package_dir={"kalvora": "python/kalvora"},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext},
    # everything setuptools builds in one folder, which the scripts empty first: it
    # rebuilds by the sources' times only, not the headers'
    options={"build": {"build_base": "build/python-setup"}},
    zip_safe=False,
)
