// What the process entry records when the add-in is attached: the module handle for
// the message table and the language every later text is loaded in. Both are written
// whole and read whole, so a text loaded while a thread attaches is in one language.
#pragma once

#include <atomic>

extern std::atomic<void*> module_handle;
extern std::atomic<int> message_language;  // 1049 Russian, 1033 English

// Stores `module` and fixes the language from the attaching thread's locale.
void attach_module(void* module);
