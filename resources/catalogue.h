// The message catalogue compiled into the Linux build, generated from
// resources/messages.txt. Windows builds carry the same texts as a message-table
// resource instead.
#pragma once

#include <cstddef>

struct CatalogueEntry {
    unsigned id;
    const char16_t* english;  // as stored, with its line break
    const char16_t* russian;
};

// Every message, ordered by id.
extern const CatalogueEntry catalogue_entries[];
extern const std::size_t catalogue_entry_count;
