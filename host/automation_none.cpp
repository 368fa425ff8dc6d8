// A host without an automation side: worksheet functions find no running
// application to write cells into.
#include "host/automation.h"

void start_automation(Sheet&) {}
void stop_automation() {}
