// Recalculating a sheet as Excel does on several calculation threads: formulas that
// call only functions registered thread-safe ("$" in the type text) are calculated on
// all threads at once, in dependency order; every other formula on the main thread,
// while the calculation threads wait.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/os.h"
#include "host/sheet.h"

// A fixed set of calculation threads, the calling thread being the first of them.
// Excel starts its calculation threads before it loads add-ins, so no add-in sees them
// attach (on Windows an attaching thread makes the add-in read its locale again):
// create them before load_addin.
class CalculationThreads {
public:
    // `count` threads in all (at least 1): count - 1 are started here.
    explicit CalculationThreads(int count);
    ~CalculationThreads();
    CalculationThreads(const CalculationThreads&) = delete;
    CalculationThreads& operator=(const CalculationThreads&) = delete;

    int count() const { return count_; }
    // Runs body(0) on the calling thread and body(1) ... body(count - 1) on the others
    // at the same time; returns when every one has returned, and then rethrows what one
    // of them threw.
    void run(const std::function<void(int)>& body);

private:
    void serve(int index);

    int count_;
    Mutex mutex_;
    Condition changed_;
    const std::function<void(int)>* body_ = nullptr;
    int started_ = 0;      // started threads that run
    // Changed under the lock; read without it by threads that spin before they wait.
    std::atomic<long> generation_{0};  // one more for each run
    std::atomic<int> busy_{0};         // started threads still in the current run
    bool closing_ = false;
    std::exception_ptr failure_;  // thrown by a body of the current run
    std::vector<std::unique_ptr<Thread>> threads_;
};

// Calculates every formula of the sheet. A formula is calculated once the formula cells
// it reads have their values: the references it takes and the ranges whose values the
// host passes to functions. A range passed to a thread-safe function as a reference
// (a U argument) is the function's to read: when it meets an uncalculated cell there,
// xlCoerce answers xlretUncalced, the answer is discarded and the formula calculated
// again once that range is ready. A formula that calls a function not registered
// thread-safe may write cells: the formulas after it in reading order wait for it
// (unless it needs them first), so that they read what it wrote as in a recalculation
// in reading order. Formulas left over, in cycles and what depends on them, are
// calculated last on the main thread in reading order, where a formula that reaches
// itself gets #REF! with a message naming the cycle. Cells that worksheet functions
// write from outside during the recalculation keep what they were given.
void recalculate(Host& host, Sheet& sheet, CalculationThreads& threads);
// The same on the calling thread alone.
void recalculate(Host& host, Sheet& sheet);
// Every sheet of the workspace, one after another in its order.
void recalculate(Host& host, Workspace& workspace, CalculationThreads& threads);
void recalculate(Host& host, Workspace& workspace);
