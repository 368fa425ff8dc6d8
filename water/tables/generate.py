#!/usr/bin/env python3
"""Writes the coefficient headers of the water core from the CSV tables in data/.

Each CSV holds one published table in the published order, the coefficients
written as the release prints them. The headers keep those literals verbatim, so
every row can be checked against the release line by line. Run from anywhere:

    python3 water/tables/generate.py

Python 3 standard library only.
"""

import csv
import decimal
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE / "data"

IF97 = "IAPWS-IF97 (2007)"
SUPP = "IAPWS supplementary release on region-3 backward equations (2004)"
VISC = "IAPWS 2008 viscosity release"

# (csv file, C++ name, row kind, citation)
IF97_TABLES = [
    ("region1_gibbs.csv", "region1_terms", "IJn",
     "Table 2: region 1, gamma = sum n (7.1 - pi)^I (tau - 1.222)^J"),
    ("region2_ideal.csv", "region2_ideal_terms", "Jn",
     "Table 10: region 2 ideal-gas part, gamma0 = ln pi + sum n tau^J"),
    ("region2_residual.csv", "region2_residual_terms", "IJn",
     "Table 11: region 2 residual part, gammar = sum n pi^I (tau - 0.5)^J"),
    ("region5_ideal.csv", "region5_ideal_terms", "Jn",
     "Table 37: region 5 ideal-gas part, gamma0 = ln pi + sum n tau^J"),
    ("region5_residual.csv", "region5_residual_terms", "IJn",
     "Table 38: region 5 residual part, gammar = sum n pi^I tau^J"),
    ("region3_helmholtz.csv", None, "region3", None),
    ("region4_saturation.csv", "region4_n", "n",
     "Table 34: saturation-line coefficients n1..n10"),
    ("b23.csv", "b23_n", "n",
     "Table 1: B23 boundary coefficients n1..n5"),
    ("b2bc.csv", "b2bc_n", "n",
     "Eqs. 20, 21: B2bc boundary coefficients n1..n5"),
    ("region1_t_ph.csv", "region1_t_ph_terms", "IJn",
     "Table 6: region 1, T = sum n pi^I (eta + 1)^J"),
    ("region1_t_ps.csv", "region1_t_ps_terms", "IJn",
     "Table 8: region 1, T = sum n pi^I (sigma + 2)^J"),
    ("region2a_t_ph.csv", "region2a_t_ph_terms", "IJn",
     "Table 20: subregion 2a, T = sum n pi^I (eta - 2.1)^J"),
    ("region2b_t_ph.csv", "region2b_t_ph_terms", "IJn",
     "Table 21: subregion 2b, T = sum n (pi - 2)^I (eta - 2.6)^J"),
    ("region2c_t_ph.csv", "region2c_t_ph_terms", "IJn",
     "Table 22: subregion 2c, T = sum n (pi + 25)^I (eta - 1.8)^J"),
    ("region2a_t_ps.csv", "region2a_t_ps_terms", "IJn",
     "Table 25: subregion 2a, T = sum n pi^I (sigma - 2)^J, I fractional"),
    ("region2b_t_ps.csv", "region2b_t_ps_terms", "IJn",
     "Table 26: subregion 2b, T = sum n pi^I (10 - sigma)^J"),
    ("region2c_t_ps.csv", "region2c_t_ps_terms", "IJn",
     "Table 27: subregion 2c, T = sum n pi^I (2 - sigma)^J"),
]

SUPP_TABLES = [
    ("b3ab.csv", "b3ab_n", "n",
     "Eq. 1: 3a/3b boundary, h = n1 + n2 pi + n3 pi^2 + n4 pi^3"),
    ("region3a_t_ph.csv", "region3a_t_ph_terms", "IJn",
     "Eq. 2: T3a(p,h)/760 K = sum n (pi + 0.240)^I (eta - 0.615)^J"),
    ("region3b_t_ph.csv", "region3b_t_ph_terms", "IJn",
     "Eq. 3: T3b(p,h)/860 K = sum n (pi + 0.298)^I (eta - 0.720)^J"),
    ("region3a_v_ph.csv", "region3a_v_ph_terms", "IJn",
     "Eq. 4: v3a(p,h)/0.0028 = sum n (pi + 0.128)^I (eta - 0.727)^J"),
    ("region3b_v_ph.csv", "region3b_v_ph_terms", "IJn",
     "Eq. 5: v3b(p,h)/0.0088 = sum n (pi + 0.0661)^I (eta - 0.720)^J"),
    ("region3a_t_ps.csv", "region3a_t_ps_terms", "IJn",
     "Eq. 6: T3a(p,s)/760 K = sum n (pi + 0.240)^I (sigma - 0.703)^J"),
    ("region3b_t_ps.csv", "region3b_t_ps_terms", "IJn",
     "Eq. 7: T3b(p,s)/860 K = sum n (pi + 0.760)^I (sigma - 0.818)^J"),
    ("region3a_v_ps.csv", "region3a_v_ps_terms", "IJn",
     "Eq. 8: v3a(p,s)/0.0028 = sum n (pi + 0.187)^I (sigma - 0.755)^J"),
    ("region3b_v_ps.csv", "region3b_v_ps_terms", "IJn",
     "Eq. 9: v3b(p,s)/0.0088 = sum n (pi + 0.298)^I (sigma - 0.816)^J"),
    ("p3sat_h.csv", "p3sat_h_terms", "IJn",
     "Eq. 10: p3sat(h)/22 MPa = sum n (eta - 1.02)^I (eta - 0.608)^J"),
    ("p3sat_s.csv", "p3sat_s_terms", "IJn",
     "Eq. 11: p3sat(s)/22 MPa = sum n (sigma - 1.03)^I (sigma - 0.699)^J"),
]


def read_rows(name):
    with open(DATA / name, newline="") as f:
        lines = [line for line in f if not line.startswith("#")]
    return list(csv.DictReader(lines))


def ijn_rows(rows):
    return [f"    {{{r['I']}, {r['J']}, {r['n']}}}," for r in rows]


def table(name, cxx, kind, citation, source):
    rows = read_rows(name)
    if kind == "IJn":
        body = ijn_rows(rows)
        head = f"inline constexpr IJn {cxx}[] = {{"
    elif kind == "Jn":
        body = [f"    {{{r['J']}, {r['n']}}}," for r in rows]
        head = f"inline constexpr Jn {cxx}[] = {{"
    else:
        for k, r in enumerate(rows, start=1):
            assert int(r["i"]) == k, (name, r)
        body = [f"    {r['n']},  // n{r['i']}" for r in rows]
        head = f"inline constexpr double {cxx}[] = {{"
    return [f"// {source}, {citation}, i = 1..{len(rows)}", head, *body, "};", ""]


def region3_tables():
    rows = read_rows("region3_helmholtz.csv")
    first, rest = rows[0], rows[1:]
    assert first["I"] == "" and first["J"] == "", "row 1 of region 3 is the ln(delta) coefficient"
    return [
        f"// {IF97}, Table 30: region 3, n1, the coefficient of ln delta",
        f"inline constexpr double region3_n1 = {first['n']};",
        "",
        f"// {IF97}, Table 30: region 3, phi = n1 ln delta + sum n delta^I tau^J, i = 2..40",
        "inline constexpr IJn region3_terms[] = {",
        *ijn_rows(rest),
        "};",
        "",
    ]


def header(title, includes, blocks):
    out = [
        "// Generated by water/tables/generate.py from water/tables/data/*.csv: edit those, then rerun.",
        f"// {title}",
        "#pragma once",
        "",
        *[f"#include {i}" for i in includes],
        "",
        "namespace water {",
        "",
    ]
    for block in blocks:
        out += block
    out += ["}  // namespace water", ""]
    return "\n".join(out)


def shifted(value, places):
    """The decimal literal of value * 10^places, computed exactly on the digits."""
    d = decimal.Decimal(value).scaleb(places)
    return format(d.normalize(), "f") if d != 0 else "0"


def viscosity_blocks():
    h0 = read_rows("viscosity_h0.csv")
    assert [int(r["i"]) for r in h0] == [0, 1, 2, 3]
    hij = read_rows("viscosity_hij.csv")
    grid = [[None] * 7 for _ in range(6)]
    for k, r in enumerate(hij):
        i, j = int(r["i"]), int(r["j"])
        assert (i, j) == divmod(k, 7), r
        grid[i][j] = r["n"]
    return [
        [
            f"// {VISC}, Table 1: H0..H3 of the dilute-gas term, divided by 100 so that",
            "// mu0 = sqrt(Tbar) / sum Hi / Tbar^i needs no factor 100",
            "inline constexpr double viscosity_h0_over_100[] = {",
            *[f"    {shifted(r['n'], -2)},  // H{r['i']} = {r['n']}" for r in h0],
            "};",
            "",
        ],
        [
            f"// {VISC}, Table 2: Hij, i = 0..5 the power of (1/Tbar - 1), j = 0..6 the power",
            "// of (rhobar - 1); the cells without a published coefficient are 0",
            "inline constexpr double viscosity_hij[6][7] = {",
            *["    {" + ", ".join(row) + "}," for row in grid],
            "};",
            "",
        ],
    ]


def main():
    if97 = []
    for name, cxx, kind, citation in IF97_TABLES:
        if kind == "region3":
            if97.append(region3_tables())
        else:
            if97.append(table(name, cxx, kind, citation, IF97))
    supp = [table(name, cxx, kind, citation, SUPP) for name, cxx, kind, citation in SUPP_TABLES]
    files = {
        "if97_coefficients.h": header(
            "Coefficients of IAPWS-IF97: basic equations of regions 1, 2, 3 and 5, the "
            "saturation line, the B23 and B2bc boundaries and the backward equations of "
            "regions 1 and 2.", ['"water/tables/rows.h"'], if97),
        "region3_backward_coefficients.h": header(
            "Coefficients of the region-3 backward equations T(p,h), v(p,h), T(p,s), v(p,s), "
            "the 3a/3b boundary and p3sat(h), p3sat(s).", ['"water/tables/rows.h"'], supp),
        "viscosity_coefficients.h": header(
            "Coefficients of the industrial viscosity formulation of water.", [],
            viscosity_blocks()),
    }
    for name, text in files.items():
        (HERE / name).write_text(text)


if __name__ == "__main__":
    main()
