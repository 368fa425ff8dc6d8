// The automation side of the host: how worksheet functions that write cells (loadCmp,
// X_Y, Y_X) reach the sheet while it is being calculated, as they reach a running
// Excel's active sheet. The implementation sets the cells with write_cell (sheet.h).
#pragma once

struct Sheet;

// From now until stop_automation, `sheet` is the active sheet that automation writes
// into.
void start_automation(Sheet& sheet);
void stop_automation();
