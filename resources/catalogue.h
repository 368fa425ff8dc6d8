// The message catalogue's delivery. Windows builds carry the texts of
// resources/messages.txt as a message-table resource of the add-in module
// (catalogue_windows.cpp reads it); Linux builds compile them in as a table
// (catalogue_linux.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace resources {

// Stored text of catalogue message `id` in `language` (1033 or 1049), as the system
// returns it (not trimmed); empty when the id does not exist. Windows reads the message
// table of `module`; Linux reads the table compiled in and ignores `module`.
std::u16string catalogue_text(void* module, unsigned id, int language);

}  // namespace resources

// The Linux table, generated from the message source.

struct CatalogueEntry {
    unsigned id;
    const char16_t* english;  // as stored, with its line break
    const char16_t* russian;
};

// Every message, ordered by id.
extern const CatalogueEntry catalogue_entries[];
extern const std::size_t catalogue_entry_count;
