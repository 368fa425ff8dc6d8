#include "host/recalculation.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <deque>
#include <exception>
#include <set>
#include <string>
#include <unordered_map>

#include "host/evaluate.h"
#include "host/formula.h"

CalculationThreads::CalculationThreads(int count) : count_(std::max(count, 1)) {
    // Every calculation thread computes in the floating-point environment of this one
    // (x87 precision and MXCSR), as Excel's threads share its settings: a new Windows
    // thread starts with double precision, where the MinGW runtime gave the main thread
    // extended precision, and the C runtime's x87 functions round accordingly.
    std::fenv_t environment;
    std::fegetenv(&environment);
    for (int i = 1; i < count_; ++i) {
        try {
            threads_.push_back(std::make_unique<Thread>([this, i, environment] {
                std::fesetenv(&environment);
                serve(i);
            }));
        } catch (const std::exception&) {
            // Calculate with the threads there are.
            count_ = i;
        }
    }
    // A Windows thread attaches to the loaded libraries when it first runs, which may
    // be after this returns: wait until every one runs.
    mutex_.lock();
    while (started_ < count_ - 1) {
        changed_.wait(mutex_);
    }
    mutex_.unlock();
}

CalculationThreads::~CalculationThreads() {
    mutex_.lock();
    closing_ = true;
    changed_.notify_all();
    mutex_.unlock();
    threads_.clear();  // joins them
}

void CalculationThreads::serve(int index) {
    long seen = 0;
    mutex_.lock();
    ++started_;
    changed_.notify_all();
    for (;;) {
        while (generation_ == seen && !closing_) {
            changed_.wait(mutex_);
        }
        if (closing_) {
            break;
        }
        seen = generation_;
        const std::function<void(int)>* body = body_;
        mutex_.unlock();
        std::exception_ptr failed;
        try {
            (*body)(index);
        } catch (...) {
            failed = std::current_exception();
        }
        mutex_.lock();
        if (failed && !failure_) {
            failure_ = failed;
        }
        if (--busy_ == 0) {
            changed_.notify_all();
        }
    }
    mutex_.unlock();
}

void CalculationThreads::run(const std::function<void(int)>& body) {
    mutex_.lock();
    body_ = &body;
    busy_ = count_ - 1;
    ++generation_;
    changed_.notify_all();
    mutex_.unlock();
    std::exception_ptr failed;
    try {
        body(0);
    } catch (...) {
        failed = std::current_exception();
    }
    mutex_.lock();
    while (busy_ > 0) {
        changed_.wait(mutex_);
    }
    body_ = nullptr;
    if (!failed) {
        failed = failure_;
    }
    failure_ = nullptr;
    mutex_.unlock();
    if (failed) {
        std::rethrow_exception(failed);
    }
}

namespace {

// Calls f(address) for each formula cell inside `range`, in reading order.
template <class F>
void for_each_formula_cell(const Sheet& sheet, const CellRange& range, F f) {
    auto it = sheet.cells.lower_bound(range.first);
    while (it != sheet.cells.end() && it->first.row <= range.last.row) {
        const CellAddress a = it->first;
        if (a.column < range.first.column || a.column > range.last.column) {
            // Skip to where the range starts in this row or the next.
            const CellAddress next = a.column < range.first.column ? CellAddress{a.row, range.first.column}
                                                                   : CellAddress{a.row + 1, range.first.column};
            it = sheet.cells.lower_bound(next);
            continue;
        }
        if (!it->second.formula.empty()) {
            f(a);
        }
        ++it;
    }
}

// One formula cell of the recalculation.
struct Job {
    CellAddress address;
    const Cell* cell = nullptr;
    ParsedFormula parsed;
    bool thread_safe = true;        // every function it calls is registered thread-safe
    std::vector<CellRange> read;    // ranges the host reads before calling
    std::vector<CellRange> passed;  // ranges handed to thread-safe functions as references
    std::vector<std::size_t> precedents;  // the jobs inside `read`, until linked

    // Under the recalculation's lock:
    int waiting = 0;                      // precedents not calculated yet
    std::vector<std::size_t> dependents;  // jobs waiting for this one
    int stalls = 0;                       // deferrals with nothing left to wait for

    // Written under the lock, read by the calculation threads without it.
    std::atomic<bool> done{false};
};

// Deferrals with nothing to wait for after which a job is left to the main thread.
constexpr int max_stalls = 3;

class Recalculation final : public CalculationStatus {
public:
    Recalculation(Host& host, Sheet& sheet, CalculationThreads& threads);
    void run(CalculationThreads& threads);
    bool calculated(const CellRange& range) const override;

private:
    using Functions = std::unordered_map<std::string, const RegisteredFunction*>;
    void analyse(Job& job, Functions& functions) const;
    void follow_writers();
    void collect(const Expression& e, bool passed_as_reference, Job& job, Functions& functions) const;
    // Calls f(index) for the job of each formula cell inside `range`, in reading order.
    template <class F>
    void for_each_job(const CellRange& range, F f) const;
    std::size_t index_of(const Job& job) const { return static_cast<std::size_t>(&job - jobs_.data()); }
    bool calculate(Job& job, const CalculationStatus* status);
    void work();
    void complete(Job& job);
    void defer(Job& job);
    void make_ready(Job& job);

    Host& host_;
    Sheet& sheet_;
    std::vector<Job> jobs_;  // in reading order, one for each cell that held a formula

    Mutex mutex_;
    Condition changed_;
    std::deque<std::size_t> ready_;   // thread-safe jobs whose precedents are calculated
    std::set<std::size_t> ready_main_;  // the others, in reading order
    int running_ = 0;                 // jobs being calculated on the calculation threads
};

Recalculation::Recalculation(Host& host, Sheet& sheet, CalculationThreads& threads) : host_(host), sheet_(sheet) {
    std::size_t count = 0;
    for (auto& [address, cell] : sheet.cells) {
        if (!cell.formula.empty()) {
            if (cell.state != CellState::evaluating) {
                cell.state = CellState::pending;
            }
            ++count;
        }
    }
    jobs_ = std::vector<Job>(count);
    auto job = jobs_.begin();
    for (const auto& [address, cell] : sheet.cells) {
        if (!cell.formula.empty()) {
            job->address = address;
            job->cell = &cell;
            ++job;
        }
    }
    // Reading the formulas is work for all threads, taken in chunks so that a thread that
    // starts late takes fewer; linking them is work for one.
    constexpr std::size_t chunk = 256;
    std::atomic<std::size_t> next{0};
    threads.run([&](int) {
        Functions functions;
        for (std::size_t first; (first = next.fetch_add(chunk)) < jobs_.size();) {
            for (std::size_t i = first; i < std::min(first + chunk, jobs_.size()); ++i) {
                analyse(jobs_[i], functions);
            }
        }
    });
    follow_writers();
    for (Job& dependent : jobs_) {
        for (std::size_t precedent : dependent.precedents) {
            jobs_[precedent].dependents.push_back(index_of(dependent));
        }
        dependent.waiting = static_cast<int>(dependent.precedents.size());
        dependent.precedents = {};
        if (dependent.waiting == 0) {
            make_ready(dependent);
        }
    }
}

// A function not registered thread-safe may write cells (loadCmp, X_Y and Y_X do), which
// formulas after it in reading order read as they would in a recalculation in reading
// order: each of those waits for the last such formula before it, unless that one
// needs it first (it is among its precedents, direct or not). Waiting only for what is
// not already a precedent adds no cycle.
void Recalculation::follow_writers() {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> marked(jobs_.size(), none);  // the writer whose precedent a job is
    std::size_t writer = none;
    std::vector<std::size_t> stack;
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        if (writer != none && marked[j] != writer) {
            jobs_[j].precedents.push_back(writer);
        }
        if (jobs_[j].thread_safe) {
            continue;
        }
        writer = j;
        stack.assign(jobs_[j].precedents.begin(), jobs_[j].precedents.end());
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            if (marked[p] != writer) {
                marked[p] = writer;
                stack.insert(stack.end(), jobs_[p].precedents.begin(), jobs_[p].precedents.end());
            }
        }
    }
}

// Reads the job's formula: what it calls, which ranges it reads and which formula cells
// lie in them.
void Recalculation::analyse(Job& job, Functions& functions) const {
    job.parsed = parse_formula(job.cell->formula);
    if (job.parsed.error.empty()) {
        collect(job.parsed.expression, false, job, functions);
    }
    if (!job.thread_safe) {
        // The main thread calculates whatever a formula reaches before calling.
        job.read.insert(job.read.end(), job.passed.begin(), job.passed.end());
        job.passed.clear();
    }
    for (const CellRange& range : job.read) {
        for_each_job(range, [&](std::size_t precedent) { job.precedents.push_back(precedent); });
    }
}

void Recalculation::collect(const Expression& e, bool passed_as_reference, Job& job, Functions& functions) const {
    if (e.kind == Expression::Kind::reference) {
        (passed_as_reference ? job.passed : job.read).push_back(e.range);
        return;
    }
    if (e.kind != Expression::Kind::call) {
        for (const Expression& operand : e.operands) {
            collect(operand, false, job, functions);
        }
        return;
    }
    auto found = functions.find(e.name);
    if (found == functions.end()) {
        found = functions.emplace(e.name, find_registration(host_, e.name)).first;
    }
    const RegisteredFunction* function = found->second;
    if (function == nullptr) {
        return;  // #NAME?, its arguments are not calculated
    }
    const bool safe = thread_safe(*function);
    job.thread_safe = job.thread_safe && safe;
    const std::u16string letters = type_letters(*function);
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        const Expression& operand = e.operands[i];
        const bool reference = safe && i + 1 < letters.size() && letters[i + 1] == u'U' &&
                               operand.kind == Expression::Kind::reference;
        collect(operand, reference, job, functions);
    }
}

template <class F>
void Recalculation::for_each_job(const CellRange& range, F f) const {
    for_each_formula_cell(sheet_, range, [&](CellAddress a) {
        const auto found = std::lower_bound(jobs_.begin(), jobs_.end(), a,
                                            [](const Job& j, CellAddress b) { return j.address < b; });
        if (found != jobs_.end() && found->address == a) {
            f(static_cast<std::size_t>(found - jobs_.begin()));
        }
    });
}

bool Recalculation::calculated(const CellRange& range) const {
    bool all = true;
    for_each_job(range, [&](std::size_t j) { all = all && jobs_[j].done.load(std::memory_order_acquire); });
    return all;
}

void Recalculation::make_ready(Job& job) {
    if (job.thread_safe) {
        ready_.push_back(index_of(job));
    } else {
        ready_main_.insert(index_of(job));
    }
}

bool Recalculation::calculate(Job& job, const CalculationStatus* status) {
    try {
        return calculate_cell(host_, sheet_, job.address, status, &job.parsed);
    } catch (const std::exception& e) {
        // Out of memory, most likely: the cell shows it rather than the host failing.
        Cell& cell = sheet_.cells.find(job.address)->second;
        cell.value = error_value(xlerrValue);
        cell.message = std::string("the calculation failed: ") + e.what();
        cell.state = CellState::done;
        return true;
    }
}

// Under the lock.
void Recalculation::complete(Job& job) {
    job.done.store(true, std::memory_order_release);
    bool woken = false;
    for (std::size_t d : job.dependents) {
        if (--jobs_[d].waiting == 0) {
            make_ready(jobs_[d]);
            woken = true;
        }
    }
    job.dependents.clear();
    if (woken) {
        changed_.notify_all();
    }
}

// Under the lock: the job met an uncalculated cell. It waits now for every formula cell
// it may read, the ranges it hands over as references included.
void Recalculation::defer(Job& job) {
    for (const auto* ranges : {&job.read, &job.passed}) {
        for (const CellRange& range : *ranges) {
            for_each_job(range, [&](std::size_t j) {
                Job& precedent = jobs_[j];
                if (!precedent.done.load(std::memory_order_relaxed)) {
                    precedent.dependents.push_back(index_of(job));
                    ++job.waiting;
                }
            });
        }
    }
    // The cell it met may have been calculated meanwhile; a job that keeps meeting
    // cells it cannot name is left to the main thread.
    if (job.waiting == 0 && ++job.stalls <= max_stalls) {
        make_ready(job);
        changed_.notify_all();
    }
}

void Recalculation::work() {
    mutex_.lock();
    for (;;) {
        if (!ready_.empty()) {
            Job& job = jobs_[ready_.front()];
            ready_.pop_front();
            ++running_;
            mutex_.unlock();
            const bool calculated = calculate(job, this);
            if (calculated) {
                job.parsed = {};  // freed here, on this thread, rather than all at the end
            }
            mutex_.lock();
            --running_;
            if (calculated) {
                complete(job);
            } else {
                defer(job);
            }
            if (running_ == 0 && ready_.empty()) {
                changed_.notify_all();
            }
        } else if (running_ == 0) {
            break;
        } else {
            changed_.wait(mutex_);
        }
    }
    mutex_.unlock();
}

void Recalculation::run(CalculationThreads& threads) {
    const std::function<void(int)> body = [this](int) { work(); };
    for (;;) {
        if (!ready_.empty()) {
            threads.run(body);
        }
        if (ready_main_.empty()) {
            break;
        }
        // One formula that calls a function not registered thread-safe, on this thread
        // while the calculation threads wait; it may make more of them ready.
        Job& job = jobs_[*ready_main_.begin()];
        ready_main_.erase(ready_main_.begin());
        calculate(job, nullptr);
        const Locked locked(mutex_);
        complete(job);
    }
    // What is left is in a cycle or depends on one; the main thread calculates it in
    // reading order and stops at the cycles.
    for (Job& job : jobs_) {
        if (!job.done.load(std::memory_order_relaxed)) {
            calculate(job, nullptr);
        }
    }
}

}  // namespace

void recalculate(Host& host, Sheet& sheet, CalculationThreads& threads) {
    Recalculation recalculation(host, sheet, threads);
    recalculation.run(threads);
}

void recalculate(Host& host, Sheet& sheet) {
    CalculationThreads this_thread(1);
    recalculate(host, sheet, this_thread);
}

void recalculate(Host& host, Workspace& workspace, CalculationThreads& threads) {
    for (Sheet& sheet : workspace.sheets) {
        recalculate(host, sheet, threads);
    }
}

void recalculate(Host& host, Workspace& workspace) {
    CalculationThreads this_thread(1);
    recalculate(host, workspace, this_thread);
}
