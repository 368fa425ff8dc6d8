// kalvora-host: loads an add-in as Excel does, recalculates a sheet or single formulas
// through it, and shows what crossed between the two.
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/automation.h"
#include "host/evaluate.h"
#include "host/host.h"
#include "host/os.h"
#include "host/recalculation.h"
#include "host/sheet_file.h"
#include "host/text.h"
#include "host/workbook_xlsx.h"

namespace {

// Goes to standard error after any command line parse_options refuses. The raw string needs its
// own delimiter because the text holds a closing parenthesis followed by a quote, in the --eval
// example, which would end a plain raw string there. Defaults stated here are repeated by hand
// from Options, so change both together.
constexpr const char* usage = R"text(usage: kalvora-host ADDIN [SHEET] [options]

Loads the add-in ADDIN as Excel does (xlAutoOpen), recalculates SHEET through it and
prints its cells, then closes the add-in (xlAutoClose). SHEET is a sheet file or an
.xlsx workbook (its first worksheet).

  --eval FORMULA     calculate FORMULA (for example "=h_pt(10;100)") and print its
                     value; may be given several times; sees the cells of SHEET
  --at CELL          calculate the --eval formulas as if entered in CELL of the
                     active sheet
  --active SHEET     make SHEET ("[Book1.xlsx]Sheet2") the active sheet; by
                     default the first sheet SHEET names
  --automation WHERE where the object model is offered to worksheet functions
                     that write cells: both (default), window (only through the
                     main window), table (only in the running-object table), none
  --caller-ref       xlfCaller answers an xltypeRef with the sheet's id, as Excel
                     may, instead of an xltypeSRef
  --grid             print SHEET as a grid instead of one line per cell
  --registrations    print every xlfRegister call with all its arguments
  --unregistrations  print every xlfUnregister call of xlAutoClose
  --manager          print xlAddInManagerInfo12 of 1, of 2 and of a text
  --stats            print the record counts; exit code 3 when they do not balance
  --locale LCID      1049: load the add-in under a Russian locale, 1033: English
                     (Windows: the thread locale; Linux: LC_ALL)
  --thread-locale LCID
                     start the calculation threads after the add-in is loaded (as
                     Excel does when its thread count changes), each then setting
                     its thread locale to LCID (Windows; Linux has none)
  --hung-window      (Windows) the main window's desk also holds a workbook window
                     of another thread that never answers a message
  --digits N         significant digits of printed numbers (default 15; 0: the
                     shortest form that reads back exactly)
  --threads N        calculation threads (default: one per processor); formulas
                     that call only functions registered thread-safe ("$") are
                     calculated on all of them at once
  --check-threads N  calculate SHEET a second time, from the same cells, on N
                     threads and print whether every value came out the same to the
                     last bit; exit code 4 when one did not
  --check-cached     for an .xlsx SHEET: compare every formula's value with the
                     value the workbook caches; exit code 4 when one differs
)text";

// What parse_options fills in and run reads. An empty sheet means that no sheet was named: nothing
// is recalculated and the formulas work on a sheet that run adds.
struct Options {
    std::string addin;
    std::string sheet;
    std::vector<std::string> formulas;
    std::optional<CellAddress> at;
    std::string active;
    // Empty stands for "none", in which case no object model is started around the calculations.
    std::optional<AutomationRoutes> automation = AutomationRoutes::both;
    bool grid = false;
    bool caller_ref = false;
    bool registrations = false;
    bool unregistrations = false;
    bool manager = false;
    bool stats = false;
    bool check_cached = false;
    // Left empty, the process keeps the locale it was started with.
    std::optional<int> locale;
    // Its presence also changes the order in run: the calculation threads then start after the
    // add-in is loaded instead of before.
    std::optional<int> thread_locale;
    bool hung_window = false;
    int digits = 15;
    int threads = processor_count();
    // Holding a number is what asks for the second calculation; there is no separate flag.
    std::optional<int> check_threads;
};

// The options that take no value: each switches one flag on.
bool* switch_option(Options& options, const std::string& name) {
    // Pairs of option and pointer to member, so that a new switch needs a field and a line here.
    // The result points into the caller's options and is valid as long as they are.
    const std::pair<const char*, bool Options::*> switches[] = {
        {"--grid", &Options::grid},
        {"--caller-ref", &Options::caller_ref},
        {"--registrations", &Options::registrations},
        {"--unregistrations", &Options::unregistrations},
        {"--manager", &Options::manager},
        {"--stats", &Options::stats},
        {"--check-cached", &Options::check_cached},
        {"--hung-window", &Options::hung_window},
    };
    for (const auto& [option, flag] : switches) {
        if (name == option) {
            return &(options.*flag);
        }
    }
    // Null tells parse_options that the text is no switch, and it goes on to test for an unknown
    // option or a file.
    return nullptr;
}

// Far more threads than any machine has cores only cost memory.
constexpr int max_threads = 256;

// Takes the whole text or nothing. "1049" gives 1049; "12x" stops at the x, before the end, and
// gives empty, as do an empty text, a leading space or plus sign, and a number too large for int.
std::optional<int> parse_int(const std::string& text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Walks the arguments once, with options and files in any order. False makes main print the usage;
// most refusals have already printed their own reason by then. Options may be partly filled at
// that point and must not be used.
bool parse_options(const std::vector<std::string>& arguments, Options& options) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // Still names the option after ++i has moved on to its value, which the messages below
        // rely on.
        const std::string& a = arguments[i];
        // An option that wants a value but stands last fails its own branch and falls through to
        // the unknown-option message: "--digits" at the end is reported that way.
        const bool has_value = i + 1 < arguments.size();
        if (a == "--eval" && has_value) {
            options.formulas.push_back(arguments[++i]);
        } else if (a == "--at" && has_value) {
            options.at = parse_cell_address(arguments[++i]);
            if (!options.at) {
                std::cerr << "kalvora-host: " << arguments[i] << " is not a cell\n";
                return false;
            }
        } else if (a == "--active" && has_value) {
            options.active = arguments[++i];
            std::string book;
            std::string name;
            // Parsed here just to refuse a bad title early; the parts are dropped and run splits
            // the same text again.
            if (!parse_sheet_title(options.active, book, name)) {
                std::cerr << "kalvora-host: " << options.active << " is not a sheet such as [Book1.xlsx]Sheet1\n";
                return false;
            }
        } else if (a == "--automation" && has_value) {
            const std::string where = arguments[++i];
            if (where == "none") {
                // The field starts as both, so "none" has to empty it.
                options.automation.reset();
            } else if (where == "both" || where == "window" || where == "table") {
                options.automation = where == "both"     ? AutomationRoutes::both
                                     : where == "window" ? AutomationRoutes::window
                                                         : AutomationRoutes::table;
            } else {
                std::cerr << "kalvora-host: --automation wants both, window, table or none\n";
                return false;
            }
        } else if ((a == "--locale" || a == "--thread-locale") && has_value) {
            // Binds to whichever field the option names, so one branch serves both. A failed parse
            // leaves that field empty, which the next test catches.
            auto& locale = a == "--locale" ? options.locale : options.thread_locale;
            locale = parse_int(arguments[++i]);
            if (!locale) {
                std::cerr << "kalvora-host: " << a << " wants a number such as 1049\n";
                return false;
            }
        } else if (a == "--digits" && has_value) {
            const auto digits = parse_int(arguments[++i]);
            // 17 significant digits are enough to tell any two doubles apart, so more would add
            // nothing. Zero is allowed because it selects the shortest form.
            if (!digits || *digits < 0 || *digits > 17) {
                std::cerr << "kalvora-host: --digits wants 0 to 17\n";
                return false;
            }
            options.digits = *digits;
        } else if ((a == "--threads" || a == "--check-threads") && has_value) {
            const auto threads = parse_int(arguments[++i]);
            if (!threads || *threads < 1 || *threads > max_threads) {
                std::cerr << "kalvora-host: " << a << " wants 1 to " << max_threads << "\n";
                return false;
            }
            (a == "--threads" ? options.threads : options.check_threads.emplace()) = *threads;
        } else if (bool* flag = switch_option(options, a)) {
            *flag = true;
        } else if (a.rfind("--", 0) == 0 || a.empty()) {
            // An empty argument is refused here as well, so it cannot count as a file. A text with
            // a single dash, such as "-x", does count as one.
            std::cerr << "kalvora-host: unknown option " << a << "\n";
            return false;
        } else {
            files.push_back(a);
        }
    }
    // Refused without a message of its own; the usage that main prints has to explain it.
    if (files.empty() || files.size() > 2) {
        return false;
    }
    // Position decides: the first file is the add-in, the second, if given, the sheet.
    options.addin = files[0];
    options.sheet = files.size() == 2 ? files[1] : "";
    return true;
}

void print_registrations(const Host& host) {
    for (const RegisteredFunction& r : host.registrations) {
        // An id of 0 marks a registration that failed and is shown as the error value instead of a
        // number.
        std::cout << "register\t" << (r.id != 0 ? format_value(number_value(r.id), 0) : "#VALUE!");
        for (const Value& argument : r.arguments) {
            std::cout << '\t' << format_value(argument, 0);
        }
        std::cout << '\n';
    }
}

void print_manager(Host& host) {
    for (const Value& action : {number_value(1), number_value(2), text_value(u"name")}) {
        std::cout << "manager\t" << format_value(action) << '\t' << format_value(addin_manager_info(host, action))
                  << '\n';
    }
}

void print_stats(const RecordStats& s) {
    // The names are part of the printed output, so renaming one changes what a reader of that
    // output has to look for.
    const std::pair<const char*, long> counts[] = {
        {"dll-records-returned", s.dll_records_returned}, {"dll-records-freed", s.dll_records_freed},
        {"host-records-filled", s.host_records_filled},   {"host-records-freed", s.host_records_freed},
        {"host-blocks-live", s.host_blocks_live},         {"foreign-frees", s.foreign_frees},
        {"unknown-calls", s.unknown_calls},
    };
    for (const auto& [name, count] : counts) {
        std::cout << "stats\t" << name << '\t' << count << '\n';
    }
    std::cout << "stats\tbalanced\t" << (records_balanced(s) ? "yes" : "no") << '\n';
}

// The same value to the last bit: numbers by their representation, so that a NaN
// equals itself and 0 differs from -0.
bool same_bits(const Value& a, const Value& b) {
    if (a.kind == ValueKind::number && b.kind == ValueKind::number) {
        return std::memcmp(&a.number, &b.number, sizeof a.number) == 0;
    }
    // Reached for texts, errors and other kinds, and also when just one side is a number.
    return a == b;
}

// Compares two calculations of the same sheets cell by cell; false when they differ.
bool print_thread_check(const Workspace& first, const Workspace& second, int threads, int check_threads) {
    // Limits the lines printed, not the count: with 25 differences the summary says 25 and ten are
    // listed.
    constexpr int shown = 10;
    std::vector<std::string> differing;
    // Sheets are paired by position, not by title. The second workspace must therefore hold the
    // same sheets in the same order, which run provides for by starting it as a copy of the first.
    auto other_sheet = second.sheets.begin();
    for (const Sheet& sheet : first.sheets) {
        const Sheet& other_cells = *other_sheet++;
        for (const auto& [address, cell] : sheet.cells) {
            const Cell* other = find_cell(other_cells, address);
            if (other == nullptr || !same_bits(cell.value, other->value) || cell.message != other->message) {
                // Printed with 17 digits, because two numbers that differ in the last bit can look
                // equal with 15.
                differing.push_back(sheet_title(sheet) + cell_name(address) + '\t' + format_value(cell.value, 17) +
                                    '\t' + (other == nullptr ? "(none)" : format_value(other->value, 17)));
            }
        }
        // The loop above visits the cells of the first calculation, so a cell found only in the
        // second would go unseen. With A1 in the first and A1 and B1 in the second, no cell
        // differs, but the sizes 1 and 2 do.
        if (sheet.cells.size() != other_cells.cells.size()) {
            differing.push_back(sheet_title(sheet) + "\tcells written differ");
        }
    }
    std::cout << "threads\t" << threads << '\t' << check_threads << '\t'
              << (differing.empty() ? "same" : std::to_string(differing.size()) + " cells differ") << '\n';
    for (std::size_t i = 0; i < differing.size() && i < shown; ++i) {
        std::cout << "threads-differ\t" << differing[i] << '\n';
    }
    return differing.empty();
}

// The extension is compared by case, and something must stand before it: "a.xlsx" is a workbook,
// while "a.XLSX" and ".xlsx" are read as sheet files.
bool is_workbook(const std::string& path) {
    return path.size() > 5 && path.compare(path.size() - 5, 5, ".xlsx") == 0;
}

// The workbook's name as Excel shows it: the file name without its folder.
std::string workbook_name(const std::string& path) {
    return to_utf8(std::filesystem::path(from_utf8(path)).filename().u16string());
}

// Formulas whose calculated value is not the one the workbook caches, one line each.
int report_cached_differences(Workspace& workspace, const std::string& book, const std::vector<XlsxCell>& cells) {
    // Counts differences for the exit code; run turns a count above zero into 4.
    int differences = 0;
    for (const XlsxCell& c : cells) {
        // A cell without a formula holds a constant, so there is no calculation to compare.
        if (c.formula.empty()) {
            continue;
        }
        const Sheet* sheet = find_sheet(workspace, book, c.sheet);
        // A sheet that is not found yields a default Value, which is then compared like a
        // calculated one.
        const Value calculated = sheet != nullptr ? cell_value(*sheet, c.address) : Value{};
        if (!matches_cached(calculated, c.value)) {
            std::cout << "differs\t" << c.sheet << '!' << cell_name(c.address) << '\t' << format_value(calculated, 0)
                      << '\t' << format_value(c.value, 0) << '\t' << c.formula << '\n';
            ++differences;
        }
    }
    std::cout << "cached\t" << (differences == 0 ? "matches" : "differs") << '\n';
    return differences;
}

// Returns the exit code. The add-in's life sets the order: load, open, calculate, close, unload.
// Trouble with the input, the locale or loading returns 2 at once. At the end, unbalanced records
// (3, with --stats) outrank refused sheet lines (2), and these outrank differing values (4).
int run(const Options& options) {
    Workspace workspace;
    std::vector<std::string> refused_lines;  // of a sheet file: reported, and the exit code is 2
    std::vector<std::string> workbook_sheets;
    std::vector<XlsxCell> workbook_cells;
    // The workbook's sheets are stored under this name and the cached check looks them up by it,
    // so both have to use the same text.
    const std::string book = workbook_name(options.sheet);
    if (is_workbook(options.sheet)) {
        std::string error;
        if (!read_xlsx(options.sheet, workbook_sheets, workbook_cells, error)) {
            std::cerr << "kalvora-host: " << error << "\n";
            return 2;
        }
        load_xlsx(book, workbook_sheets, workbook_cells, workspace);
    } else if (!options.sheet.empty()) {
        const std::filesystem::path path(from_utf8(options.sheet));
        std::error_code failed;
        std::ifstream in;
        // On Linux a directory can be opened as a stream and fails only when read, so it is ruled
        // out first. The overload with an error code reports a missing path as false instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, failed)) {
            in.open(path, std::ios::binary);
        }
        if (!in.is_open() || !in) {
            std::cerr << "kalvora-host: cannot read " << options.sheet << "\n";
            return 2;
        }
        read_sheets(in, workspace, refused_lines);
        // Tells a read error from the normal end of the file, which does not set this bit. Without
        // the test, a sheet cut short would be calculated as if it were whole.
        if (in.bad()) {
            std::cerr << "kalvora-host: cannot read " << options.sheet << " to its end\n";
            return 2;
        }
        // Refused lines do not stop the run: the rest is calculated and printed, and the exit code
        // becomes 2 at the end.
        for (const std::string& e : refused_lines) {
            std::cerr << options.sheet << ": " << e << "\n";
        }
    }
    if (!options.active.empty()) {
        // Hides the outer book within this block; the outer one is still needed for the cached
        // check.
        std::string book;
        std::string name;
        // The result needs no test, since parse_options has accepted the same text.
        parse_sheet_title(options.active, book, name);
        activate(workspace, add_sheet(workspace, book, name));
    }
    // Formulas need a sheet to be calculated on even when neither SHEET nor --active gave one.
    Sheet& active = active_sheet(workspace) != nullptr ? *active_sheet(workspace) : add_sheet(workspace, "Book1.xlsx", "Sheet1");
    // Has to come before load_addin, because it affects the add-in loaded next. It also comes
    // before the calculation threads start: on Linux it changes the environment, which is not safe
    // while other threads read it.
    if (options.locale && !set_addin_language(*options.locale)) {
        std::cerr << "kalvora-host: cannot set the locale " << *options.locale << "\n";
        return 2;
    }
    // The calculation threads are there before the add-in, as in Excel, unless they are
    // to start under another thread locale after it.
    std::optional<CalculationThreads> threads;
    // Optional, like the one above, so that both can start at either of two places and still last
    // until run returns.
    std::optional<CalculationThreads> check_threads;
    const auto start_threads = [&] {
        threads.emplace(options.threads);
        if (options.check_threads) {
            check_threads.emplace(*options.check_threads);
        }
    };
    if (!options.thread_locale) {
        start_threads();
    }
    Host host;
    std::string error;
    if (!load_addin(host, options.addin, error)) {
        std::cerr << "kalvora-host: " << error << "\n";
        return 2;
    }
    if (options.thread_locale) {
        start_threads();
        // The second pointer is null when no check was asked for, so one loop covers both sets of
        // threads.
        for (CalculationThreads* started : {&*threads, check_threads ? &*check_threads : nullptr}) {
            if (started != nullptr) {
                // Thread 0 is this one, which loaded the add-in.
                started->run([&](int index) {
                    // Thread 0 keeps the locale under which the add-in was loaded.
                    if (index != 0) {
                        set_thread_locale(*options.thread_locale);
                    }
                });
            }
        }
    }
    offer_hung_window(options.hung_window);
    host.caller_as_reference = options.caller_ref;
    // The add-in registers its functions during this call, so the registrations can be printed,
    // and formulas that use them calculated, only afterwards.
    auto_open(host);
    if (options.registrations) {
        print_registrations(host);
    }
    if (options.manager) {
        print_manager(host);
    }
    // Offers the object model for the length of one calculation. The workspace is a parameter
    // because cells written through the object model must land in the one being calculated: the
    // check run has its own.
    const auto automated = [&](Workspace& calculated, auto calculation) {
        if (options.automation) {
            start_automation(calculated, *options.automation);
        }
        calculation();
        if (options.automation) {
            stop_automation();
        }
    };
    bool threads_agree = true;
    // Without a sheet the thread check is skipped too, and threads_agree stays true.
    if (!options.sheet.empty()) {
        Workspace again;
        if (check_threads) {
            // Copied before the first calculation changes anything, so both start from the same
            // cells.
            again = workspace;
        }
        automated(workspace, [&] { recalculate(host, workspace, *threads); });
        if (check_threads) {
            automated(again, [&] { recalculate(host, again, *check_threads); });
            threads_agree = print_thread_check(workspace, again, threads->count(), check_threads->count());
        }
    }
    // Runs after the sheet's recalculation, so the formulas see calculated values, and one after
    // another on the same workspace, so a later formula sees cells that an earlier one wrote.
    for (const std::string& formula : options.formulas) {
        Evaluation e;
        automated(workspace, [&] {
            host.workspace = &workspace;  // the formulas reach every sheet
            e = evaluate_formula(host, active, formula, options.at);
            // Cleared so that the host keeps no pointer to the workspace between calculations.
            host.workspace = nullptr;
        });
        // The value goes to standard output and the message to standard error, which keeps the
        // values apart from the explanations.
        std::cout << format_value(e.value, options.digits) << '\n';
        if (!e.message.empty()) {
            std::cerr << formula << ": " << e.message << "\n";
        }
    }
    // The sheets, with whatever the worksheet functions wrote into them.
    if (options.grid) {
        print_grid(std::cout, workspace, options.digits);
    } else {
        print_cells(std::cout, workspace, options.digits);
    }
    // Comes after the --eval formulas, so a cell that one of them changed is compared with its new
    // value.
    const int differences = options.check_cached ? report_cached_differences(workspace, book, workbook_cells) : 0;
    auto_close(host);
    if (options.unregistrations) {
        // Read after auto_close, since that is when the add-in unregisters its functions.
        for (double id : host.unregistered) {
            std::cout << "unregister\t" << format_value(number_value(id), 0) << '\n';
        }
    }
    unload_addin(host);
    if (options.stats) {
        // Read once the add-in is closed and unloaded, so that records given back on the way out
        // are counted.
        print_stats(host.stats);
        // An imbalance affects the exit code only when --stats was given.
        if (!records_balanced(host.stats)) {
            return 3;
        }
    }
    if (!refused_lines.empty()) {
        return 2;
    }
    return threads_agree && differences == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything is printed, so that the usage and error messages also go out
    // unchanged.
    use_binary_console();
    Options options;
    if (!parse_options(command_line(argc, argv), options)) {
        std::cerr << usage;
        return 1;
    }
    // Whatever the input, the host ends with a reason and an exit code, not a signal:
    // a file too large for memory shows here.
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the next one: std::bad_alloc derives from std::exception
        // and would otherwise be caught there, without the hint about size.
        std::cerr << "kalvora-host: out of memory with " << (options.sheet.empty() ? "the formulas" : options.sheet)
                  << "\n";
    } catch (const std::exception& e) {
        std::cerr << "kalvora-host: " << (options.sheet.empty() ? "" : options.sheet + ": ") << e.what() << "\n";
    }
    // Both handlers end here, with the same code as input that cannot be read.
    return 2;
}
