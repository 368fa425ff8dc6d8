#include "host/recalculation.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <deque>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <set>
#include <span>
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

namespace {

// Waits for `done()` a little while without sleeping. A recalculation hands its threads
// several short runs in a row; a thread woken from sleep starts tens of microseconds
// late, a spinning one at once.
template <class Done>
void spin_briefly(Done done) {
    using Clock = std::chrono::steady_clock;
    constexpr auto spin = std::chrono::microseconds(200);
    const auto until = Clock::now() + spin;
    while (!done() && Clock::now() < until) {
        for (int i = 0; i < 16 && !done(); ++i) {
#if defined(__i386__) || defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
    }
}

}  // namespace

void CalculationThreads::serve(int index) {
    long seen = 0;
    mutex_.lock();
    ++started_;
    changed_.notify_all();
    for (;;) {
        if (generation_.load(std::memory_order_relaxed) == seen && !closing_) {
            mutex_.unlock();
            spin_briefly([&] { return generation_.load(std::memory_order_relaxed) != seen; });
            mutex_.lock();
        }
        while (generation_.load(std::memory_order_relaxed) == seen && !closing_) {
            changed_.wait(mutex_);
        }
        if (closing_) {
            break;
        }
        seen = generation_.load(std::memory_order_relaxed);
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
        if (busy_.fetch_sub(1, std::memory_order_relaxed) == 1) {
            changed_.notify_all();
        }
    }
    mutex_.unlock();
}

void CalculationThreads::run(const std::function<void(int)>& body) {
    mutex_.lock();
    body_ = &body;
    busy_.store(count_ - 1, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_relaxed);
    changed_.notify_all();
    mutex_.unlock();
    std::exception_ptr failed;
    try {
        body(0);
    } catch (...) {
        failed = std::current_exception();
    }
    spin_briefly([&] { return busy_.load(std::memory_order_relaxed) == 0; });
    mutex_.lock();
    while (busy_.load(std::memory_order_relaxed) > 0) {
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
    Cell* cell = nullptr;
    ParsedFormula parsed;
    // The ranges it reads: first those the host reads before calling (`read_ranges` of
    // them), then those handed to thread-safe functions as references (U arguments).
    std::vector<CellRange> ranges;
    std::size_t read_ranges = 0;
    // The jobs of the formula cells inside each range, range after range, and where
    // each range's end among them.
    std::vector<JobIndex> inside;
    std::vector<JobIndex> inside_end;
    // Under the recalculation's lock:
    std::vector<JobIndex> deferred;    // jobs that met this one uncalculated
    int stalls = 0;                    // deferrals with nothing left to wait for

    // Written under the lock, read by the calculation threads without it.
    std::atomic<bool> done{false};

    std::size_t range_begin(std::size_t r) const { return r == 0 ? 0 : inside_end[r - 1]; }
};

// Links between formulas, summed over every formula's ranges, beyond which the
// recalculation keeps no graph and calculates in reading order on the main thread:
// many formulas over one long range (each row summing a column) would otherwise cost
// memory growing with the square of the rows.
constexpr std::size_t max_links = std::size_t{1} << 23;

// Deferrals with nothing to wait for after which a job is left to the main thread.
constexpr int max_stalls = 3;

// Ready jobs a calculation thread takes at once, at most. Neighbouring formulas sit
// side by side in memory; taken together, their cells are written by one thread and
// the cache lines they share stay with it.
constexpr std::size_t max_taken = 64;

// Formulas are read in chunks, each by whichever thread takes it; that thread also
// frees what it allocated for them, so that no thread frees into another's heap.
constexpr std::size_t chunk = 256;

class Recalculation {
public:
    Recalculation(Host& host, Sheet& sheet, CalculationThreads& threads);
    ~Recalculation();
    Recalculation(const Recalculation&) = delete;
    Recalculation& operator=(const Recalculation&) = delete;
    void run(CalculationThreads& threads);
    void release(CalculationThreads& threads);
    // True when every formula cell inside `range` is calculated.
    bool calculated(const CellRange& range) const;

private:
    friend class JobStatus;
    using Functions = std::unordered_map<std::string, const RegisteredFunction*>;
    void analyse(JobIndex j, Functions& functions, std::vector<std::pair<JobIndex, JobIndex>>& edges);
    void follow_writers();
    void link();
    void collect(const Expression& e, bool passed_as_reference, Job& job, std::vector<CellRange>& passed,
                 Functions& functions);
    // Calls f(index) for each precedent of job j: the formula cells in what it reads,
    // and the writer before it.
    template <class F>
    void for_each_precedent(JobIndex j, F f) const;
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
    void make_ready(JobIndex j);

    Host& host_;
    Sheet& sheet_;
    // The formula cells in reading order, and a job for each. The jobs' lives begin and
    // end on the threads that read their chunks: on one thread alone, constructing and
    // destroying them would be a serial walk through megabytes.
    std::vector<CellAddress> addresses_;
    std::unique_ptr<std::byte[]> storage_;
    std::span<Job> jobs_;
    static constexpr int no_owner = -1;
    std::vector<int> chunk_owner_;  // the thread that read each chunk of jobs, while they live
    // What linking needs of each job, side by side rather than spread over the jobs: the
    // precedents found in each chunk's ranges (precedent, dependent), whether it calls
    // only thread-safe functions, the formula that may write cells before it, and how
    // many precedents it waits for (under the lock once the recalculation runs).
    std::vector<std::vector<std::pair<JobIndex, JobIndex>>> read_edges_;
    std::vector<char> thread_safe_;
    std::vector<char> main_thread_;  // thread-safe, but reaches other sheets: on the main thread
    std::vector<JobIndex> writer_;
    std::vector<int> waiting_;
    // Who waits for whom, as linked before the recalculation starts: the dependents of
    // job j are dependents_[dependents_begin_[j] .. dependents_begin_[j + 1]).
    std::vector<JobIndex> dependents_begin_;
    std::vector<JobIndex> dependents_;

    Mutex mutex_;
    Condition changed_;
    std::deque<JobIndex> ready_;   // thread-safe jobs whose precedents are calculated
    std::set<JobIndex> ready_main_;  // the others, in reading order
    int running_ = 0;              // jobs being calculated on the calculation threads
    // Links counted while the formulas are read; past max_links, no more are kept.
    std::atomic<std::size_t> links_{0};
    std::atomic<bool> in_reading_order_{false};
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
    std::vector<Cell*> cells;
    for (auto& [address, cell] : sheet.cells) {
        if (!cell.formula.empty()) {
            addresses_.push_back(address);
            cells.push_back(&cell);
        }
    }
    storage_ = std::make_unique_for_overwrite<std::byte[]>(cells.size() * sizeof(Job));
    jobs_ = std::span<Job>(reinterpret_cast<Job*>(storage_.get()), cells.size());
    // Reading the formulas is work for all threads, taken in chunks so that a thread that
    // starts late takes fewer; linking them is work for one.
    chunk_owner_.assign((jobs_.size() + chunk - 1) / chunk, no_owner);
    read_edges_.resize(chunk_owner_.size());
    thread_safe_.assign(jobs_.size(), 1);
    main_thread_.assign(jobs_.size(), 0);
    writer_.assign(jobs_.size(), no_job);
    waiting_.assign(jobs_.size(), 0);
    std::atomic<std::size_t> next{0};
    threads.run([&](int thread) {
        Functions functions;
        for (std::size_t c; (c = next.fetch_add(1)) < chunk_owner_.size();) {
            const std::size_t end = std::min((c + 1) * chunk, jobs_.size());
            for (std::size_t i = c * chunk; i < end; ++i) {
                new (&jobs_[i]) Job{};
                jobs_[i].cell = cells[i];
            }
            chunk_owner_[c] = thread;
            for (std::size_t i = c * chunk; i < end; ++i) {
                Cell& cell = *jobs_[i].cell;
                if (cell.state != CellState::evaluating) {
                    cell.state = CellState::pending;
                }
                analyse(static_cast<JobIndex>(i), functions, read_edges_[c]);
            }
        }
    });
    if (in_reading_order_) {
        return;  // no job is ready: run() calculates them all in reading order
    }
    follow_writers();
    link();
}

Recalculation::~Recalculation() {
    // Jobs that release() did not end, when the recalculation stopped on an exception.
    for (std::size_t c = 0; c < chunk_owner_.size(); ++c) {
        if (chunk_owner_[c] != no_owner) {
            for (std::size_t i = c * chunk; i < std::min((c + 1) * chunk, jobs_.size()); ++i) {
                jobs_[i].~Job();
            }
        }
    }
}

// Reads the job's formula: what it calls, which ranges it reads and which formula cells
// lie in them.
void Recalculation::analyse(JobIndex j, Functions& functions, std::vector<std::pair<JobIndex, JobIndex>>& edges) {
    Job& job = jobs_[j];
    job.parsed = parse_formula(job.cell->formula);
    std::vector<CellRange> passed;
    if (job.parsed.error.empty()) {
        collect(job.parsed.expression, false, job, passed, functions);
    }
    // The main thread calculates whatever a formula reaches before calling.
    job.read_ranges = job.ranges.size() + (thread_safe_[j] != 0 ? 0 : passed.size());
    job.ranges.insert(job.ranges.end(), passed.begin(), passed.end());
    if (in_reading_order_.load(std::memory_order_relaxed)) {
        return;
    }
    job.inside_end.reserve(job.ranges.size());
    for (std::size_t r = 0; r < job.ranges.size(); ++r) {
        const std::size_t before = job.inside.size();
        for_each_job(job.ranges[r], [&](JobIndex p) {
            if (job.inside.size() - before < max_links) {
                job.inside.push_back(p);
                if (r < job.read_ranges) {
                    edges.emplace_back(p, j);
                }
            }
        });
        job.inside_end.push_back(static_cast<JobIndex>(job.inside.size()));
        const std::size_t added = job.inside.size() - before;
        if (links_.fetch_add(added, std::memory_order_relaxed) + added >= max_links) {
            in_reading_order_.store(true, std::memory_order_relaxed);
            return;
        }
    }
    waiting_[j] = static_cast<int>(job.read_ranges == 0 ? 0 : job.inside_end[job.read_ranges - 1]);
}

void Recalculation::collect(const Expression& e, bool passed_as_reference, Job& job, std::vector<CellRange>& passed,
                            Functions& functions) {
    if (e.kind == Expression::Kind::reference && (!e.sheet.empty() || !e.areas.empty())) {
        // Another sheet's cells, or a union of areas, which Excel passes as a sheet
        // reference: the main thread calculates the formula, and what it reaches first.
        main_thread_[index_of(job)] = 1;
        if (e.sheet.empty() || (same_name(e.book.empty() ? sheet_.book : e.book, sheet_.book) &&
                                same_name(e.sheet, sheet_.name))) {
            job.ranges.push_back(e.range);
            job.ranges.insert(job.ranges.end(), e.areas.begin(), e.areas.end());
        }
        return;
    }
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
    if (!safe) {
        thread_safe_[index_of(job)] = 0;
    }
    const std::u16string letters = type_letters(*function);
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        const Expression& operand = e.operands[i];
        const bool reference = safe && i + 1 < letters.size() && letters[i + 1] == u'U' &&
                               operand.kind == Expression::Kind::reference;
        collect(operand, reference, job, passed, functions);
    }
}

template <class F>
void Recalculation::for_each_precedent(JobIndex j, F f) const {
    const Job& job = jobs_[j];
    const std::size_t read_end = job.read_ranges == 0 ? 0 : job.inside_end[job.read_ranges - 1];
    for (std::size_t i = 0; i < read_end; ++i) {
        f(job.inside[i]);
    }
    if (writer_[j] != no_job) {
        f(writer_[j]);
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
            writer_[j] = writer;
            ++waiting_[j];
        }
        if (thread_safe_[j] != 0) {
            continue;
        }
        writer = j;
        stack.clear();
        for_each_precedent(j, [&](JobIndex p) { stack.push_back(p); });
        while (!stack.empty()) {
            const JobIndex p = stack.back();
            stack.pop_back();
            if (marked[p] != writer) {
                marked[p] = writer;
                for_each_precedent(p, [&](JobIndex q) { stack.push_back(q); });
            }
        }
    }
}

// Turns every job's precedents into the dependents of those precedents, counted first
// and then laid out in one array.
void Recalculation::link() {
    dependents_begin_.assign(jobs_.size() + 1, 0);
    for (const auto& edges : read_edges_) {
        for (const auto& [precedent, dependent] : edges) {
            ++dependents_begin_[precedent + 1];
        }
    }
    for (JobIndex writer : writer_) {
        if (writer != no_job) {
            ++dependents_begin_[writer + 1];
        }
    }
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        dependents_begin_[j + 1] += dependents_begin_[j];
    }
    dependents_.resize(dependents_begin_.back());
    std::vector<JobIndex> filled(dependents_begin_.begin(), dependents_begin_.end() - 1);
    for (const auto& edges : read_edges_) {
        for (const auto& [precedent, dependent] : edges) {
            dependents_[filled[precedent]++] = dependent;
        }
    }
    for (JobIndex j = 0; j < jobs_.size(); ++j) {
        if (writer_[j] != no_job) {
            dependents_[filled[writer_[j]]++] = j;
        }
    }
    read_edges_ = {};
    for (JobIndex j = 0; j < jobs_.size(); ++j) {
        if (waiting_[j] == 0) {
            make_ready(j);
        }
    }
}

template <class F>
void Recalculation::for_each_job(const CellRange& range, F f) const {
    for_each_formula_cell(sheet_, range, [&](CellAddress a) {
        const auto found = std::lower_bound(addresses_.begin(), addresses_.end(), a);
        if (found != addresses_.end() && *found == a) {
            f(static_cast<JobIndex>(found - addresses_.begin()));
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

void Recalculation::make_ready(JobIndex j) {
    if (thread_safe_[j] != 0 && main_thread_[j] == 0) {
        ready_.push_back(j);
    } else {
        ready_main_.insert(j);
    }
}

bool Recalculation::calculate(Job& job, bool on_calculation_thread) {
    const JobStatus status(*this, job);
    try {
        return calculate_cell(host_, sheet_, addresses_[index_of(job)], *job.cell,
                              on_calculation_thread ? &status : nullptr, &job.parsed);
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
        if (--waiting_[d] == 0) {
            make_ready(d);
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
            ++waiting_[index_of(job)];
        }
    }
    // The cell it met may have been calculated meanwhile; a job that keeps meeting
    // cells it cannot name is left to the main thread.
    if (waiting_[index_of(job)] == 0 && ++job.stalls <= max_stalls) {
        make_ready(index_of(job));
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
            if (chunk_owner_[c] == thread) {
                for (std::size_t i = c * chunk; i < std::min((c + 1) * chunk, jobs_.size()); ++i) {
                    jobs_[i].~Job();
                }
            }
        }
    });
    chunk_owner_.assign(chunk_owner_.size(), no_owner);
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
    // Formulas reach the other sheets of these workbooks while they are calculated.
    struct Reaching {
        Host& host;
        Workspace* outer;
        ~Reaching() { host.workspace = outer; }
    } reaching{host, host.workspace};
    host.workspace = &workspace;
    for (Sheet& sheet : workspace.sheets) {
        recalculate(host, sheet, threads);
    }
}

void recalculate(Host& host, Workspace& workspace) {
    CalculationThreads this_thread(1);
    recalculate(host, workspace, this_thread);
}
