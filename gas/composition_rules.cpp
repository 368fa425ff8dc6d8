/*
 * Turns a gas name or rows of percentages into a mixture of mass fractions, or into a message id
 * with the detail behind it. Rows are checked in a fixed order, names first, then signs, sum and
 * number of rows, and the first failure decides the answer. The mixture is filled after the last
 * check, so a refusal leaves it as constructed.
 */
#include "gas/composition_rules.h"

#include <cmath>
#include <cstddef>

#include "gas/composition.h"
#include "resources/message_ids.h"

namespace gas {

namespace {

CompositionResult refused(int id, std::u16string name = {}, double sum = 0) {
    CompositionResult result;
    result.message_id = id;
    result.name = std::move(name);
    result.sum = sum;
    return result;
}

}  // namespace

bool row_counts(const CompositionRow& row) {
    // NaN compares false here, so a NaN content is skipped like an empty cell, while a negative
    // one counts and is refused in mixture_of_rows.
    return !row.name.empty() && std::fabs(row.percent) > negligible_percent;
}

CompositionResult default_mixture() {
    CompositionResult result;
    find_gas(u"DryAir", result.mixture);
    return result;
}

CompositionResult mixture_of_name(std::u16string_view name) {
    CompositionResult result;
    if (!find_gas(name, result.mixture)) return refused(message::invalid_gas_name, std::u16string(name));
    return result;
}

CompositionResult mixture_of_rows(const std::vector<CompositionRow>& all_rows, Basis basis) {
    std::vector<const CompositionRow*> rows;
    for (const CompositionRow& row : all_rows) {
        if (row_counts(row)) rows.push_back(&row);
    }
    if (rows.empty()) return refused(message::invalid_component_name);
    std::vector<int> indices;
    indices.reserve(rows.size());
    for (const CompositionRow* row : rows) {
        indices.push_back(find_component(row->name));
        if (indices.back() < 0) return refused(message::invalid_component_name, row->name);
    }

    double sum = 0;
    for (const CompositionRow* row : rows) {
        if (!(row->percent >= 0)) return refused(message::sum_not_100, row->name, row->percent);
        sum += row->percent;
    }
    // The contents are not rescaled: on a mass basis a sum of 98 passes and gives fractions adding
    // up to 0.98.
    if (!(std::fabs(sum - 100) < 3)) return refused(message::sum_not_100, {}, sum);

    // the record holds at most 30 entries; repeated names can yield more rows
    if (rows.size() > component_count) return refused(message::invalid_composition);
    CompositionResult result;
    GasMixture& mixture = result.mixture;
    mixture.count = static_cast<std::int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        mixture.component_index[i] = indices[i];
        mixture.fraction[i] = rows[i]->percent / 100;
    }
    // The conversion reads the count and indices from the mixture, so it follows the loop.
    if (basis == Basis::volume) mixture.fraction = volume_to_mass(mixture, mixture.fraction);
    return result;
}

}  // namespace gas
