// The host's automation object model, as a running Excel offers it to late-bound
// callers: the application (ActiveSheet, Workbooks), a workbook window (Application),
// the workbooks by name (Item), a workbook's Worksheets by name (Item), the main
// window's handle (Application.Hwnd), a worksheet's Cells, whose Item(row, column) can
// be set to a number or a text, and its Range("B2:D4"), whose Value can be set to one
// value or a 2-D array of them. Setting a cell writes into the sheet it names. Used by
// the Linux and the Windows automation sides.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/sheet.h"
#include "platform/com.h"

namespace host_automation {

// The sheets the objects reach while automation runs; empty outside it.
struct Target {
    std::vector<Sheet*> sheets;
    Sheet* active = nullptr;
    bool window = false;  // offered through the main window
    bool table = false;   // offered in the running-object table
    long puts_left = -1;  // puts that may still succeed; negative: any number
    DISPID id_shift = 0;          // added to every member id
    std::intptr_t hwnd_shift = 0;  // added to the main window that Application.Hwnd answers
};
Target& target();
// Whether the Windows side adds a hung window of another thread (offer_hung_window).
bool hung_window_wanted();

// The platform's part of start_automation and stop_automation: offering the
// application (running-object table, main window) and withdrawing it.
void open_platform_side();
void close_platform_side();
std::intptr_t platform_window();

enum class Kind { application, window, workbooks, workbook, worksheets, worksheet, cells, range };

// A new object of the model with one reference; `book` and `sheet` name what it stands
// for (a workbook, a worksheet and its cells), `area` the cells of a range.
IDispatch* new_object(Kind kind, std::string book = {}, std::string sheet = {}, CellRange area = {});

}  // namespace host_automation
