// The automation side of the host: how worksheet functions that write cells (loadCmp,
// X_Y, Y_X) reach the sheets while they are being calculated, as they reach a running
// Excel's object model. The implementation sets the cells with write_cell (sheet.h).
#pragma once

#include <cstdint>

struct Sheet;
struct Workspace;

// Where the object model is offered: through the main window that xlGetHwnd names
// (its workbook window answers for the native object model), in the running-object
// table, both (as Excel once it has lost the focus) or neither.
enum class AutomationRoutes { both, window, table };

// From now until stop_automation, the object model offers the sheets of `workspace`
// (Workbooks(book).Worksheets(name), ActiveSheet the workspace's active sheet).
void start_automation(Workspace& workspace, AutomationRoutes routes = AutomationRoutes::both);
// The same for a lone sheet, known by its own book and name and active.
void start_automation(Sheet& sheet, AutomationRoutes routes = AutomationRoutes::both);
void stop_automation();
// The main window's handle while automation runs through it (on Linux a token the
// program's exported lookup knows); 0 otherwise.
std::intptr_t automation_window();

// What the object model saw, for tests: objects handed out and not yet released,
// member names looked up, cells set. start_automation counts anew (live objects go on).
struct AutomationStats {
    long live_objects = 0;
    long name_lookups = 0;
    long puts = 0;
};
const AutomationStats& automation_stats();
// For tests of failures part-way: from now on `puts` more cells can be set and every
// later put fails; a negative number lifts the limit, as start_automation does.
void limit_automation_puts(long puts);
// For tests under Windows, from the next start_automation on: the main window's desk
// also holds a workbook window of another thread that answers no message (as a hung
// add-in pane would), in front of the workbook window. Linux has no windows.
void offer_hung_window(bool on);
// For tests of another Excel's object model, until stop_automation: every member id
// moved by `ids` (0 keeps them; a shift may make one DISPID_VALUE, 0), and
// Application.Hwnd answering a window `main_window` away from the one xlGetHwnd names.
void shift_automation_members(long ids, std::intptr_t main_window);
