// Sheets as plain text files, one cell per line:
//
//     # a comment
//     A1: 10
//     B1: "N2"          a text (quotes are optional for texts that are no number)
//     C1: =h_pt(10;100) a formula
//
// and the printed forms of a calculated sheet: a list of cells or a grid.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "host/sheet.h"

// Reads cells into `sheet`; every line that is not a cell (or longer than 256 KiB, or
// a formula beyond Excel's limits) is reported in `errors` as "line N: reason" and
// skipped; past 1000 such lines, one last line counts the rest.
void read_sheet(std::istream& in, Sheet& sheet, std::vector<std::string>& errors);
// Reads the cells of several sheets: a cell may name its book and sheet
// ("[Book1.xlsx]Sheet2!B5: =X_Y()", quoted as in formulas when a name has spaces), a
// line that is only such a name ("[Other.xlsx]Sheet1") makes it the sheet of the
// unnamed cells after it, and before any such line they go to [Book1.xlsx]Sheet1.
// Sheets are added in the order the file first names them.
void read_sheets(std::istream& in, Workspace& workspace, std::vector<std::string>& errors);

// One line per cell in reading order: address, value, the formula, the host's message
// when it has one ("! ..."), and a mark for cells written during the recalculation.
void print_cells(std::ostream& out, const Sheet& sheet, int digits);
// The used area as a table with column letters and row numbers.
void print_grid(std::ostream& out, const Sheet& sheet, int digits);
// Every sheet: cells named "[Book1.xlsx]Sheet1!C1", grids under a line with the
// sheet's name.
void print_cells(std::ostream& out, const Workspace& workspace, int digits);
void print_grid(std::ostream& out, const Workspace& workspace, int digits);
