// Switches the add-in's message language the way loading it does: from the locale
// environment, through the process-attach routine.
#pragma once

#include <cstdlib>

#include "addin/module_state.h"
#include "platform/platform.h"

inline void attach_under_locale(const char* lang) {
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", lang, 1);
    attach_module(platform::own_module());
}
