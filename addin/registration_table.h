// The worksheet functions, in the order they are registered with Excel: the one list
// that registration, the export list and the tests all read.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// One worksheet function. `name` is both the exported procedure and the name shown in
// Excel; `type_text` is Excel's type text (result letter, then one letter per argument,
// then an optional '#'); the ids name catalogue texts; unused argument helps are 0.
struct Registration {
    std::u16string_view name;
    std::u16string_view type_text;
    int arg_names_id;
    int help_id;
    std::array<int, 4> arg_help;
};

namespace registration_detail {

// What every function of one family shares.
struct Family {
    std::u16string_view type_text;
    int arg_names_id;
    std::array<int, 4> arg_help;
};

constexpr Registration row(std::u16string_view name, int help_id, const Family& family) {
    return {name, family.type_text, family.arg_names_id, help_id, family.arg_help};
}

// Argument helps: 5000 bar, 5001 °C, 5002 kJ/kg, 5003 kJ/kg.C, 5004 -, 5005 kg/kg,
// 4000 file name, 4001 top left cell, 4002 range.
inline constexpr Family water_pt{u"BBB", 3001, {5000, 5001}};
inline constexpr Family water_ph{u"BBB", 3000, {5000, 5002}};
inline constexpr Family water_ps{u"BBB", 3002, {5000, 5003}};
inline constexpr Family water_px{u"BBB", 3003, {5000, 5004}};
inline constexpr Family water_p{u"BB", 3004, {5000}};
inline constexpr Family water_t{u"BB", 3005, {5001}};
inline constexpr Family convert_x_y{u"QUU#", 3008, {4002, 4001}};
inline constexpr Family convert_y_x{u"QUU#", 3009, {4002, 4001}};
inline constexpr Family composition_x{u"QU", 3011, {4002}};
inline constexpr Family composition_y{u"QU", 3010, {4002}};
inline constexpr Family gas_pt_ash_x{u"QBBUQ", 3012, {5000, 5001, 4002, 5005}};
inline constexpr Family gas_pt_ash_y{u"QBBUQ", 3013, {5000, 5001, 4002, 5005}};
inline constexpr Family gas_pt_x{u"QBBU", 3014, {5000, 5001, 4002}};
inline constexpr Family gas_pt_y{u"QBBU", 3015, {5000, 5001, 4002}};
inline constexpr Family gas_ph_x{u"QBBUQ", 3016, {5000, 5002, 4002, 5005}};
inline constexpr Family gas_ph_y{u"QBBUQ", 3017, {5000, 5002, 4002, 5005}};
inline constexpr Family gas_ps_ash_x{u"QBBUQ", 3022, {5000, 5003, 4002, 5005}};
inline constexpr Family gas_ps_ash_y{u"QBBUQ", 3023, {5000, 5003, 4002, 5005}};
inline constexpr Family gas_ps_x{u"QBBU", 3020, {5000, 5003, 4002}};
inline constexpr Family gas_ps_y{u"QBBU", 3021, {5000, 5003, 4002}};
inline constexpr Family load_cmp{u"QQU#", 3006, {4000, 4001}};
inline constexpr Family save_cmp{u"QQU#", 3007, {4000, 4002}};

}  // namespace registration_detail

inline constexpr auto registration_table = [] {
    using namespace registration_detail;
    return std::array{
        // water by pressure and temperature
        row(u"h_pt", 2007, water_pt), row(u"rho_pt", 2001, water_pt),
        row(u"v_pt", 2066, water_pt), row(u"cp_pt", 2002, water_pt),
        row(u"cv_pt", 2074, water_pt), row(u"eta_pt", 2003, water_pt),
        row(u"nu_pt", 2058, water_pt), row(u"lam_pt", 2004, water_pt),
        row(u"pr_pt", 2005, water_pt), row(u"s_pt", 2006, water_pt),
        // water by pressure and enthalpy
        row(u"t_ph", 2000, water_ph), row(u"rho_ph", 2008, water_ph),
        row(u"v_ph", 2067, water_ph), row(u"cp_ph", 2009, water_ph),
        row(u"cv_ph", 2075, water_ph), row(u"eta_ph", 2010, water_ph),
        row(u"nu_ph", 2059, water_ph), row(u"lam_ph", 2011, water_ph),
        row(u"pr_ph", 2012, water_ph), row(u"s_ph", 2013, water_ph),
        row(u"x_ph", 2014, water_ph),
        // water by pressure and entropy
        row(u"t_ps", 2015, water_ps), row(u"h_ps", 2016, water_ps),
        row(u"rho_ps", 2017, water_ps), row(u"v_ps", 2068, water_ps),
        row(u"cp_ps", 2018, water_ps), row(u"cv_ps", 2076, water_ps),
        row(u"eta_ps", 2019, water_ps), row(u"nu_ps", 2060, water_ps),
        row(u"lam_ps", 2020, water_ps), row(u"pr_ps", 2021, water_ps),
        row(u"x_ps", 2022, water_ps),
        // water by pressure and vapour quality
        row(u"t_px", 2023, water_px), row(u"h_px", 2024, water_px),
        row(u"rho_px", 2025, water_px), row(u"v_px", 2069, water_px),
        row(u"cp_px", 2026, water_px), row(u"cv_px", 2077, water_px),
        row(u"eta_px", 2027, water_px), row(u"nu_px", 2061, water_px),
        row(u"lam_px", 2028, water_px), row(u"pr_px", 2029, water_px),
        row(u"s_px", 2082, water_px),
        // saturation line by pressure and by temperature
        row(u"tsat_p", 2030, water_p), row(u"psat_t", 2031, water_t),
        row(u"h1_p", 2032, water_p), row(u"h2_p", 2033, water_p),
        row(u"rho1_p", 2034, water_p), row(u"rho2_p", 2035, water_p),
        row(u"v1_p", 2070, water_p), row(u"v2_p", 2071, water_p),
        row(u"cp1_p", 2036, water_p), row(u"cp2_p", 2037, water_p),
        row(u"cv1_p", 2078, water_p), row(u"cv2_p", 2079, water_p),
        row(u"eta1_p", 2038, water_p), row(u"eta2_p", 2039, water_p),
        row(u"nu1_p", 2062, water_p), row(u"nu2_p", 2063, water_p),
        row(u"lam1_p", 2040, water_p), row(u"lam2_p", 2041, water_p),
        row(u"pr1_p", 2042, water_p), row(u"pr2_p", 2043, water_p),
        row(u"s1_p", 2083, water_p), row(u"s2_p", 2084, water_p),
        row(u"h1_t", 2044, water_t), row(u"h2_t", 2045, water_t),
        row(u"rho1_t", 2046, water_t), row(u"rho2_t", 2047, water_t),
        row(u"v1_t", 2072, water_t), row(u"v2_t", 2073, water_t),
        row(u"cp1_t", 2048, water_t), row(u"cp2_t", 2049, water_t),
        row(u"cv1_t", 2080, water_t), row(u"cv2_t", 2081, water_t),
        row(u"eta1_t", 2050, water_t), row(u"eta2_t", 2051, water_t),
        row(u"nu1_t", 2064, water_t), row(u"nu2_t", 2065, water_t),
        row(u"lam1_t", 2052, water_t), row(u"lam2_t", 2053, water_t),
        row(u"pr1_t", 2054, water_t), row(u"pr2_t", 2055, water_t),
        row(u"s1_t", 2085, water_t), row(u"s2_t", 2086, water_t),
        row(u"sig_p", 2056, water_p), row(u"sig_t", 2057, water_t),
        // gas composition
        row(u"X_Y", 2089, convert_x_y), row(u"Y_X", 2090, convert_y_x),
        row(u"M_X", 2093, composition_x), row(u"M_Y", 2094, composition_y),
        row(u"R_X", 2091, composition_x), row(u"R_Y", 2092, composition_y),
        // gas by pressure and temperature
        row(u"h_ptX", 2095, gas_pt_ash_x), row(u"h_ptY", 2096, gas_pt_ash_y),
        row(u"rho_ptX", 2097, gas_pt_x), row(u"rho_ptY", 2098, gas_pt_y),
        row(u"v_ptX", 2111, gas_pt_x), row(u"v_ptY", 2112, gas_pt_y),
        row(u"cp_ptX", 2099, gas_pt_ash_x), row(u"cp_ptY", 2100, gas_pt_ash_y),
        row(u"cv_ptX", 2101, gas_pt_ash_x), row(u"cv_ptY", 2102, gas_pt_ash_y),
        row(u"eta_ptX", 2105, gas_pt_x), row(u"eta_ptY", 2106, gas_pt_y),
        row(u"nu_ptX", 2107, gas_pt_x), row(u"nu_ptY", 2108, gas_pt_y),
        row(u"lam_ptX", 2109, gas_pt_x), row(u"lam_ptY", 2110, gas_pt_y),
        row(u"pr_ptX", 2113, gas_pt_ash_x), row(u"pr_ptY", 2114, gas_pt_ash_y),
        row(u"s_ptX", 2103, gas_pt_x), row(u"s_ptY", 2104, gas_pt_y),
        // gas by pressure and enthalpy, all with ash content
        row(u"t_phX", 2115, gas_ph_x), row(u"t_phY", 2116, gas_ph_y),
        row(u"rho_phX", 2117, gas_ph_x), row(u"rho_phY", 2118, gas_ph_y),
        row(u"v_phX", 2119, gas_ph_x), row(u"v_phY", 2120, gas_ph_y),
        row(u"cp_phX", 2121, gas_ph_x), row(u"cp_phY", 2122, gas_ph_y),
        row(u"cv_phX", 2123, gas_ph_x), row(u"cv_phY", 2124, gas_ph_y),
        row(u"eta_phX", 2125, gas_ph_x), row(u"eta_phY", 2126, gas_ph_y),
        row(u"nu_phX", 2127, gas_ph_x), row(u"nu_phY", 2128, gas_ph_y),
        row(u"lam_phX", 2129, gas_ph_x), row(u"lam_phY", 2130, gas_ph_y),
        row(u"pr_phX", 2131, gas_ph_x), row(u"pr_phY", 2132, gas_ph_y),
        row(u"s_phX", 2133, gas_ph_x), row(u"s_phY", 2134, gas_ph_y),
        // gas by pressure and entropy
        row(u"t_psX", 2135, gas_ps_x), row(u"t_psY", 2136, gas_ps_y),
        row(u"h_psX", 2137, gas_ps_ash_x), row(u"h_psY", 2138, gas_ps_ash_y),
        row(u"rho_psX", 2139, gas_ps_x), row(u"rho_psY", 2140, gas_ps_y),
        row(u"v_psX", 2141, gas_ps_x), row(u"v_psY", 2142, gas_ps_y),
        row(u"cp_psX", 2143, gas_ps_ash_x), row(u"cp_psY", 2144, gas_ps_ash_y),
        row(u"cv_psX", 2145, gas_ps_ash_x), row(u"cv_psY", 2146, gas_ps_ash_y),
        row(u"eta_psX", 2147, gas_ps_x), row(u"eta_psY", 2148, gas_ps_y),
        row(u"nu_psX", 2149, gas_ps_x), row(u"nu_psY", 2150, gas_ps_y),
        row(u"lam_psX", 2151, gas_ps_x), row(u"lam_psY", 2152, gas_ps_y),
        row(u"pr_psX", 2153, gas_ps_ash_x), row(u"pr_psY", 2154, gas_ps_ash_y),
        // custom medium files
        row(u"loadCmp", 2087, load_cmp), row(u"saveCmp", 2088, save_cmp),
    };
}();

// Number of arguments in a type text: its letters after the result, without the '#'.
constexpr std::size_t argument_count(std::u16string_view type_text) {
    std::size_t letters = type_text.size();
    if (letters > 0 && type_text.back() == u'#') {
        --letters;
    }
    return letters > 0 ? letters - 1 : 0;
}

// Number of argument helps of a row: the non-zero ids, which come first.
constexpr std::size_t argument_help_count(const Registration& row) {
    std::size_t count = 0;
    while (count < row.arg_help.size() && row.arg_help[count] != 0) {
        ++count;
    }
    return count;
}

static_assert(registration_table.size() == 155);
static_assert([] {
    for (const Registration& r : registration_table) {
        if (argument_count(r.type_text) != argument_help_count(r)) {
            return false;
        }
    }
    return true;
}(), "every argument needs exactly one help text");
