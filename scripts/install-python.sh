#!/usr/bin/env bash
# Installs the Python package kalvora from this checkout: the build dependencies with
# apt-get, a virtual environment ($KALVORA_VENV, default .venv) made by Debian's
# /usr/bin/python3 with --system-site-packages (so that it sees Debian's numpy, pandas
# and dask), and the package built and installed into it by pip without reaching any
# package index.
#
#   bash scripts/install-python.sh
#   .venv/bin/python -c "import kalvora; print(kalvora.h_pt(10, 100))"
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake python3-dev python3-venv python3-pip python3-setuptools python3-wheel
          python3-numpy python3-pybind11 pybind11-dev python3-pandas python3-dask python3-distributed)
bash scripts/apt-install-missing.sh "${packages[@]}"

# Debian's interpreter by its path: a python3 earlier on the PATH may be another one,
# without Debian's packages.
venv=${KALVORA_VENV:-.venv}
if [ ! -x "$venv/bin/python" ]; then
  /usr/bin/python3 -m venv --system-site-packages "$venv"
fi
rm -rf build/python-setup
"$venv/bin/python" -m pip install --no-build-isolation --no-index --no-deps --quiet .
"$venv/bin/python" -c "import kalvora; print('kalvora', kalvora.__version__, 'in', '$venv:', 'h_pt(10, 100) =', kalvora.h_pt(10, 100))"
