#include "host/recalculation.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <deque>
#include <cstdint>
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

using JobIndex = std::uint32_t;
constexpr JobIndex no_job = static_cast<JobIndex>(-1);

// One formula cell of the recalculation.
struct Job {
    CellAddress address;
    Cell* cell = nullptr;
    ParsedFormula parsed;
    bool thread_safe = true;  // every function it calls is registered thread-safe
    // The ranges it reads: first those the host reads before calling (`read_ranges` of
    // them), then those handed to thread-safe functions as references (U arguments).
    std::vector<CellRange> ranges;
    std::size_t read_ranges = 0;
    // The jobs of the formula cells inside each range, range after range, and where
    // each range's end among them.
    std::vector<JobIndex> inside;
    std::vector<JobIndex> inside_end;
    JobIndex writer = no_job;  // a formula that may write cells and comes before it

    // Under the recalculation's lock:
    int waiting = 0;                   // precedents not calculated yet
    std::vector<JobIndex> deferred;    // jobs that met this one uncalculated
    int stalls = 0;                    // deferrals with nothing left to wait for

    // Written under the lock, read by the calculation threads without it.
    std::atomic<bool> done{false};

    std::size_t range_begin(std::size_t r) const { return r == 0 ? 0 : inside_end[r - 1]; }
};

// Deferrals with nothing to wait for after which a job is left to the main thread.
constexpr int max_stalls = 3;

// Ready jobs a calculation thread takes at once, at most. Neighbouring formulas sit
// side by side in memory; taken together, their cells are written by one thread and
// the cache lines they share stay with it.
constexpr std::size_t max_taken = 64;

// Formulas are read in chunks, each by whichever thread takes it; that thread also
// frees what it allocated for them, so that no thread frees into another's heap.
constexpr std::size_t chunk = 256;

class Recalculation final : public CalculationStatus {
public:
    Recalculation(Host& host, Sheet& sheet, CalculationThreads& threads);
    void run(CalculationThreads& threads);
    void release(CalculationThreads& threads);
    bool calculated(const CellRange& range) const override;

private:
    friend class JobStatus;
    using Functions = std::unordered_map<std::string, const RegisteredFunction*>;
    void analyse(Job& job, Functions& functions) const;
    void follow_writers();
    void link();
    void collect(const Expression& e, bool passed_as_reference, Job& job, std::vector<CellRange>& passed,
                 Functions& functions) const;
    // Calls f(index) for the job of each formula cell inside `range`, in reading order.
    template <class F>
    void for_each_job(const CellRange& range, F f) const;
    JobIndex index_of(const Job& job) const { return static_cast<JobIndex>(&job - jobs_.data()); }
    // Calls f(index) for each job that waits for `job` since the jobs were linked.
    template <class F>
    void for_each_dependent(const Job& job, F f) const;
    bool calculate(Job& job, bool on_calculation_thread);
    void work(int threads);
    void complete(Job& job);
    void defer(Job& job);
    void make_ready(Job& job);

    Host& host_;
    Sheet& sheet_;
    std::vector<Job> jobs_;  // in reading order, one for each cell that held a formula
    std::vector<int> chunk_owner_;  // the thread that read each chunk of jobs
    // Who waits for whom, as linked before the recalculation starts: the dependents of
    // job j are dependents_[dependents_begin_[j] .. dependents_begin_[j + 1]).
    std::vector<JobIndex> dependents_begin_;
    std::vector<JobIndex> dependents_;

    Mutex mutex_;
    Condition changed_;
    std::deque<JobIndex> ready_;   // thread-safe jobs whose precedents are calculated
    std::set<JobIndex> ready_main_;  // the others, in reading order
    int running_ = 0;              // jobs being calculated on the calculation threads
};

// What a job's formula may read while it runs on a calculation thread: its ranges are
// known, and so are the formula cells inside them.
class JobStatus final : public CalculationStatus {
public:
    JobStatus(const Recalculation& recalculation, const Job& job) : recalculation_(recalculation), job_(job) {}
    bool calculated(const CellRange& range) const override {
        for (std::size_t r = 0; r < job_.ranges.size(); ++r) {
            if (job_.ranges[r] == range) {
                for (std::size_t i = job_.range_begin(r); i < job_.inside_end[r]; ++i) {
                    if (!recalculation_.jobs_[job_.inside[i]].done.load(std::memory_order_acquire)) {
                        return false;
                    }
                }
                return true;
            }
        }
        return recalculation_.calculated(range);  // a reference the add-in made itself
    }

private:
    const Recalculation& recalculation_;
    const Job& job_;
};

Recalculation::Recalculation(Host& host, Sheet& sheet, CalculationThreads& threads) : host_(host), sheet_(sheet) {
    std::vector<std::pair<CellAddress, Cell*>> formulas;
    for (auto& [address, cell] : sheet.cells) {
        if (!cell.formula.empty()) {
            formulas.emplace_back(address, &cell);
        }
    }
    jobs_ = std::vector<Job>(formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        jobs_[i].address = formulas[i].first;
        jobs_[i].cell = formulas[i].second;
    }
    // Reading the formulas is work for all threads, taken in chunks so that a thread that
    // starts late takes fewer; linking them is work for one.
    chunk_owner_.assign((jobs_.size() + chunk - 1) / chunk, 0);
    std::atomic<std::size_t> next{0};
    threads.run([&](int thread) {
        Functions functions;
        for (std::size_t c; (c = next.fetch_add(1)) < chunk_owner_.size();) {
            chunk_owner_[c] = thread;
            for (std::size_t i = c * chunk; i < std::min((c + 1) * chunk, jobs_.size()); ++i) {
                Cell& cell = *jobs_[i].cell;
                if (cell.state != CellState::evaluating) {
                    cell.state = CellState::pending;
                }
                analyse(jobs_[i], functions);
            }
        }
    });
    follow_writers();
    link();
}

// Reads the job's formula: what it calls, which ranges it reads and which formula cells
// lie in them.
void Recalculation::analyse(Job& job, Functions& functions) const {
    job.parsed = parse_formula(job.cell->formula);
    std::vector<CellRange> passed;
    if (job.parsed.error.empty()) {
        collect(job.parsed.expression, false, job, passed, functions);
    }
    if (job.thread_safe) {
        job.read_ranges = job.ranges.size();
        job.ranges.insert(job.ranges.end(), passed.begin(), passed.end());
    } else {
        // The main thread calculates whatever a formula reaches before calling.
        job.ranges.insert(job.ranges.end(), passed.begin(), passed.end());
        job.read_ranges = job.ranges.size();
    }
    job.inside_end.reserve(job.ranges.size());
    for (const CellRange& range : job.ranges) {
        for_each_job(range, [&](JobIndex j) { job.inside.push_back(j); });
        job.inside_end.push_back(static_cast<JobIndex>(job.inside.size()));
    }
}

void Recalculation::collect(const Expression& e, bool passed_as_reference, Job& job, std::vector<CellRange>& passed,
                            Functions& functions) const {
    if (e.kind == Expression::Kind::reference) {
        (passed_as_reference ? passed : job.ranges).push_back(e.range);
        return;
    }
    if (e.kind != Expression::Kind::call) {
        for (const Expression& operand : e.operands) {
            collect(operand, false, job, passed, functions);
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
        collect(operand, reference, job, passed, functions);
    }
}

// The precedents of a job: the formula cells in what it reads, and the writer before it.
template <class F>
void for_each_precedent(const Job& job, F f) {
    const std::size_t read_end = job.read_ranges == 0 ? 0 : job.inside_end[job.read_ranges - 1];
    for (std::size_t i = 0; i < read_end; ++i) {
        f(job.inside[i]);
    }
    if (job.writer != no_job) {
        f(job.writer);
    }
}

// A function not registered thread-safe may write cells (loadCmp, X_Y and Y_X do), which
// formulas after it in reading order read as they would in a recalculation in reading
// order: each of those waits for the last such formula before it, unless that one
// needs it first (it is among its precedents, direct or not). Waiting only for what is
// not already a precedent adds no cycle.
void Recalculation::follow_writers() {
    std::vector<JobIndex> marked(jobs_.size(), no_job);  // the writer whose precedent a job is
    JobIndex writer = no_job;
    std::vector<JobIndex> stack;
    for (JobIndex j = 0; j < jobs_.size(); ++j) {
        if (writer != no_job && marked[j] != writer) {
            jobs_[j].writer = writer;
        }
        if (jobs_[j].thread_safe) {
            continue;
        }
        writer = j;
        stack.clear();
        for_each_precedent(jobs_[j], [&](JobIndex p) { stack.push_back(p); });
        while (!stack.empty()) {
            const JobIndex p = stack.back();
            stack.pop_back();
            if (marked[p] != writer) {
                marked[p] = writer;
                for_each_precedent(jobs_[p], [&](JobIndex q) { stack.push_back(q); });
            }
        }
    }
}

// Turns every job's precedents into the dependents of those precedents, counted first
// and then laid out in one array.
void Recalculation::link() {
    dependents_begin_.assign(jobs_.size() + 1, 0);
    for (const Job& job : jobs_) {
        for_each_precedent(job, [&](JobIndex p) { ++dependents_begin_[p + 1]; });
    }
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        dependents_begin_[j + 1] += dependents_begin_[j];
    }
    dependents_.resize(dependents_begin_.back());
    std::vector<JobIndex> filled(dependents_begin_.begin(), dependents_begin_.end() - 1);
    for (Job& job : jobs_) {
        int waiting = 0;
        for_each_precedent(job, [&](JobIndex p) {
            dependents_[filled[p]++] = index_of(job);
            ++waiting;
        });
        job.waiting = waiting;
        if (waiting == 0) {
            make_ready(job);
        }
    }
}

template <class F>
void Recalculation::for_each_job(const CellRange& range, F f) const {
    for_each_formula_cell(sheet_, range, [&](CellAddress a) {
        const auto found = std::lower_bound(jobs_.begin(), jobs_.end(), a,
                                            [](const Job& j, CellAddress b) { return j.address < b; });
        if (found != jobs_.end() && found->address == a) {
            f(static_cast<JobIndex>(found - jobs_.begin()));
        }
    });
}

template <class F>
void Recalculation::for_each_dependent(const Job& job, F f) const {
    const JobIndex j = index_of(job);
    for (JobIndex i = dependents_begin_[j]; i < dependents_begin_[j + 1]; ++i) {
        f(dependents_[i]);
    }
}

bool Recalculation::calculated(const CellRange& range) const {
    bool all = true;
    for_each_job(range, [&](JobIndex j) { all = all && jobs_[j].done.load(std::memory_order_acquire); });
    return all;
}

void Recalculation::make_ready(Job& job) {
    if (job.thread_safe) {
        ready_.push_back(index_of(job));
    } else {
        ready_main_.insert(index_of(job));
    }
}

bool Recalculation::calculate(Job& job, bool on_calculation_thread) {
    const JobStatus status(*this, job);
    try {
        return calculate_cell(host_, sheet_, job.address, on_calculation_thread ? &status : nullptr, &job.parsed);
    } catch (const std::exception& e) {
        // Out of memory, most likely: the cell shows it rather than the host failing.
        Cell& cell = *job.cell;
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
    const auto wake = [&](JobIndex d) {
        if (--jobs_[d].waiting == 0) {
            make_ready(jobs_[d]);
            woken = true;
        }
    };
    for_each_dependent(job, wake);
    for (JobIndex d : job.deferred) {
        wake(d);
    }
    job.deferred.clear();
    if (woken) {
        changed_.notify_all();
    }
}

// Under the lock: the job met an uncalculated cell. It waits now for every formula cell
// it may read, the ranges it hands over as references included.
void Recalculation::defer(Job& job) {
    for (JobIndex j : job.inside) {
        Job& precedent = jobs_[j];
        if (!precedent.done.load(std::memory_order_relaxed)) {
            precedent.deferred.push_back(index_of(job));
            ++job.waiting;
        }
    }
    // The cell it met may have been calculated meanwhile; a job that keeps meeting
    // cells it cannot name is left to the main thread.
    if (job.waiting == 0 && ++job.stalls <= max_stalls) {
        make_ready(job);
        changed_.notify_all();
    }
}

// Takes ready jobs in runs of neighbours, so that the threads meet at the lock once per
// run rather than twice per formula, but leaves the others their share.
void Recalculation::work(int threads) {
    const ThreadRecords records(host_);
    std::vector<JobIndex> taken;
    std::vector<bool> calculated;
    mutex_.lock();
    for (;;) {
        if (!ready_.empty()) {
            const std::size_t share = ready_.size() / (2 * static_cast<std::size_t>(threads));
            const std::size_t count = std::clamp<std::size_t>(share, 1, max_taken);
            taken.assign(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(count));
            ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(count));
            ++running_;
            mutex_.unlock();
            calculated.clear();
            for (JobIndex j : taken) {
                calculated.push_back(calculate(jobs_[j], true));
            }
            mutex_.lock();
            --running_;
            for (std::size_t i = 0; i < taken.size(); ++i) {
                if (calculated[i]) {
                    complete(jobs_[taken[i]]);
                } else {
                    defer(jobs_[taken[i]]);
                }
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
    const std::function<void(int)> body = [this, &threads](int) { work(threads.count()); };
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
        calculate(job, false);
        const Locked locked(mutex_);
        complete(job);
    }
    // What is left is in a cycle or depends on one; the main thread calculates it in
    // reading order and stops at the cycles.
    for (Job& job : jobs_) {
        if (!job.done.load(std::memory_order_relaxed)) {
            calculate(job, false);
        }
    }
}

// Each thread frees what it allocated while reading its chunks.
void Recalculation::release(CalculationThreads& threads) {
    threads.run([&](int thread) {
        for (std::size_t c = 0; c < chunk_owner_.size(); ++c) {
            if (chunk_owner_[c] != thread) {
                continue;
            }
            for (std::size_t i = c * chunk; i < std::min((c + 1) * chunk, jobs_.size()); ++i) {
                Job& job = jobs_[i];
                job.parsed = {};
                job.ranges = {};
                job.inside = {};
                job.inside_end = {};
            }
        }
    });
}

}  // namespace

void recalculate(Host& host, Sheet& sheet, CalculationThreads& threads) {
    Recalculation recalculation(host, sheet, threads);
    recalculation.run(threads);
    recalculation.release(threads);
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
