#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine lacks.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev
          g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine64 wine64-preloader
          pkg-config libzip-dev libpugixml-dev libxlsxwriter-dev gnuplot-nox zip unzip
          libreoffice-calc-nogui clang
          libreoffice-dev python3-uno libreoffice-script-provider-python libreoffice-l10n-ru
          python3-dev python3-venv python3-pip python3-setuptools python3-wheel python3-numpy
          python3-pybind11 pybind11-dev python3-pandas python3-dask python3-distributed python3-pytest
          python3-iapws)
bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
