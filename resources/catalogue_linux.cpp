// Catalogue texts on Linux: the table compiled into the library from the message source.
#include <algorithm>

#include "resources/catalogue.h"

namespace resources {

std::u16string catalogue_text(void*, unsigned id, int language) {
    const CatalogueEntry* const first = catalogue_entries;
    const CatalogueEntry* const last = catalogue_entries + catalogue_entry_count;
    const CatalogueEntry* const entry = std::lower_bound(
        first, last, id, [](const CatalogueEntry& e, unsigned wanted) { return e.id < wanted; });
    if (entry == last || entry->id != id) {
        return {};
    }
    return language == 1049 ? entry->russian : entry->english;
}

}  // namespace resources
