"""Custom media: the five property tables of a .cmp file on one pressure-temperature
grid, read and written by the core as loadCmp and saveCmp read and write them."""

import os

import numpy as np

from . import _core
from ._functions import CatalogueError

_CMP_LOAD_ERROR = _core.error_ids["cmp_load_error"]
_INVALID_TABLE_NAME = _core.error_ids["invalid_table_name"]
_INVALID_TABLE_VALUE = _core.error_ids["invalid_table_value"]
_INVALID_TABLE_FORMAT = _core.error_ids["invalid_table_format"]
_INVALID_TABLE_PRESSURE = _core.error_ids["invalid_table_pressure"]
_INVALID_TABLE_TEMPERATURE = _core.error_ids["invalid_table_temperature"]
_CMP_SAVE_ERROR = _core.error_ids["cmp_save_error"]


class MediumError(CatalogueError):
    """A .cmp file that cannot be read or written, or tables that do not make one: the
    catalogue's text (``text``, ``message_id``) and what caused it (``detail``)."""


class Medium:
    """A custom medium: ``pressures`` [bar] and ``temperatures`` [°C], the grid's axes, and
    the tables ``h_pt`` [kJ/kg], ``lam_pt`` [W/(m·°C)], ``nu_pt`` [m²/s], ``cp_pt``
    [kJ/(kg·°C)] and ``rho_pt`` [kg/m³], each an array of one row per pressure and one
    column per temperature (``tables`` maps the names to them, in the file's order)."""

    table_names = tuple(_core.medium_table_names)

    def __init__(self, pressures, temperatures, tables):
        self.pressures = np.array(pressures, dtype=float).reshape(-1)
        self.temperatures = np.array(temperatures, dtype=float).reshape(-1)
        self.tables = {}
        for name, table in tables.items():
            key = name.strip().lower() if isinstance(name, str) else name
            if key not in self.table_names:
                raise MediumError(_INVALID_TABLE_NAME, f"({name!r})")
            self.tables[key] = table
        self.tables = {name: self.tables[name] for name in self.table_names if name in self.tables}

    def __getattr__(self, name):
        if name in Medium.table_names:
            try:
                return self.__dict__["tables"][name]
            except KeyError:
                pass
        raise AttributeError(name)

    def __eq__(self, other):
        return (isinstance(other, Medium) and np.array_equal(self.pressures, other.pressures)
                and np.array_equal(self.temperatures, other.temperatures)
                and self.tables.keys() == other.tables.keys()
                and all(np.array_equal(self.tables[k], other.tables[k]) for k in self.tables))

    @classmethod
    def load(cls, path):
        """Reads a .cmp file; MediumError with the catalogue's text when it is refused."""
        result = _core.read_cmp(os.fspath(path))
        if result is None:
            raise MediumError(_CMP_LOAD_ERROR, f"({os.fspath(path)})")
        pressures, temperatures, values = result
        shape = (len(cls.table_names), len(pressures), len(temperatures))
        tables = values.reshape(shape)
        return cls(pressures, temperatures, {name: tables[k] for k, name in enumerate(cls.table_names)})

    def save(self, path):
        """Writes the .cmp file beside the old one first, which it replaces only once the
        new file is complete. The tables are checked as saveCmp checks a sheet's range."""
        blocks = []
        for name in self.table_names:
            if name not in self.tables:
                raise MediumError(_INVALID_TABLE_FORMAT, f"({name} is missing)")
            try:
                table = np.asarray(self.tables[name], dtype=float)
            except (TypeError, ValueError):
                raise MediumError(_INVALID_TABLE_VALUE, f"({name})") from None
            if table.ndim != 2 or table.shape[0] < 1 or table.shape[1] < 1:
                raise MediumError(_INVALID_TABLE_FORMAT, f"({name}: {table.shape}, not rows by columns)")
            if not np.isfinite(table).all():
                raise MediumError(_INVALID_TABLE_VALUE, f"({name}: not a finite number)")
            blocks.append(table)
        if not np.isfinite(self.pressures).all():
            raise MediumError(_INVALID_TABLE_PRESSURE, "(not a finite number)")
        if not np.isfinite(self.temperatures).all():
            raise MediumError(_INVALID_TABLE_TEMPERATURE, "(not a finite number)")
        for name, table in zip(self.table_names, blocks):
            if table.shape[0] != len(self.pressures):
                raise MediumError(_INVALID_TABLE_PRESSURE,
                                  f"({name}: {table.shape[0]} rows, {len(self.pressures)} pressures)")
            if table.shape[1] != len(self.temperatures):
                raise MediumError(_INVALID_TABLE_TEMPERATURE,
                                  f"({name}: {table.shape[1]} columns, {len(self.temperatures)} temperatures)")
        if not _core.write_cmp(os.fspath(path), self.pressures, self.temperatures, np.stack(blocks)):
            raise MediumError(_CMP_SAVE_ERROR, f"({os.fspath(path)})")


Medium.__module__ = "kalvora"
MediumError.__module__ = "kalvora"
