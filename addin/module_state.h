// What the process entry records when the add-in is loaded: the module handle for the
// message table and the language every later text is loaded in. Written once, at
// process attach, before any other thread can call into the add-in; atomic so that
// a second load in a test program (which attaches again) is no data race.
#pragma once

#include <atomic>

extern std::atomic<void*> module_handle;
extern std::atomic<int> message_language;  // 1049 Russian, 1033 English

// Stores `module` and fixes the language from the loading thread's locale.
void attach_module(void* module);
