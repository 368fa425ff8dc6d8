"""Builds the Python package kalvora (python/kalvora) and its extension module
kalvora._core from python/src and the cores' sources, with pybind11's helpers:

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


def core_sources(folder):
    """The sources of a core's object library, kalvora_<folder>, as its CMakeLists.txt
    lists them: the one list CMake builds too."""
    text = (root / folder / "CMakeLists.txt").read_text()
    listed = re.search(r"add_library\(kalvora_%s OBJECT([^)]*)\)" % folder, text)
    if listed is None:
        sys.exit(f"setup.py: no add_library(kalvora_{folder} OBJECT ...) in {folder}/CMakeLists.txt")
    return [f"{folder}/{name}" for name in listed.group(1).split() if name.endswith(".cpp")]


def module_sources():
    """python/src, the cores, and the platform seam's files for this system (as
    platform/CMakeLists.txt picks them: all but the other system's)."""
    other = "_linux.cpp" if sys.platform == "win32" else "_windows.cpp"
    platform = [f"platform/{p.name}" for p in sorted((root / "platform").glob("*.cpp")) if not p.name.endswith(other)]
    python = [f"python/src/{p.name}" for p in sorted((root / "python" / "src").glob("*.cpp"))]
    return python + core_sources("water") + core_sources("gas") + core_sources("medium") + platform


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
    # the platform seam's Windows side (platform/CMakeLists.txt links the same)
    libraries=["kernel32", "user32", "ole32", "oleaut32", "shlwapi", "uuid"] if sys.platform == "win32" else [],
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
