#include "countwell/tallyloom-core/ingest/IngestPipeline.h"

#include <sched.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "countwell/tallyloom-core/ingest/FileIngest.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom::ingest {

namespace {

constexpr uint64_t kLargeBacklogBytes = 32 << 20;
constexpr int64_t kLargeBacklogCacheSize = -32768;  // KiB

// One batch as the reading side hands it over.
struct Parsed {
    std::optional<Result<ParserOutput>> output;  // empty: the reader threw
    bool more = false;  // another batch of the file follows
    size_t weight = 1;  // what it counts against the queue limit
};

// One changed file: its plan, where its next batch starts, and the batches
// read but not yet written.
struct Job {
    FilePlan plan;
    Reader reader;
    uint64_t start = 0;
    nlohmann::json state;
    std::deque<Parsed> ready;
    bool abandoned = false;  // the writer wants no more of its batches
};

// Reads the job's next batch and moves its cursor past it.
Parsed readNext(Job& job) {
    Parsed parsed;
    try {
        parsed.output.emplace(job.reader(job.plan.path, job.start, job.state));
        if (*parsed.output) {
            const ParserOutput& batch = **parsed.output;
            parsed.weight = batch.countedItems() + batch.warnings.size() + 1;
            parsed.more = continues_after(job.plan, batch, job.start);
            if (parsed.more) {
                job.start = batch.end_offset;
                job.state = batch.new_state;
            }
        }
    } catch (...) {
        parsed.output.reset();
        parsed.more = false;
        parsed.weight = 1;
    }
    return parsed;
}

// Hands the jobs' batches to the writer in order. With reading threads,
// each thread takes the next unread file and reads it batch by batch, ahead
// of the writer, within the queue limit; without, next() reads on the
// writer's thread.
class Pipeline {
public:
    Pipeline(std::vector<Job>& jobs, const PipelineOptions& options, unsigned threads)
        : m_jobs(jobs), m_limit(options.queued_item_limit), m_window(std::max<size_t>(64, size_t(threads) * 8)) {
        // Fewer threads when the system gives no more; with none at all,
        // next() reads on the writer's thread.
        try {
            m_threads.reserve(threads);
            for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
        } catch (...) {
        }
    }

    ~Pipeline() {
        {
            std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_forReaders.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    // The next batch of job `index`, which the writer is on.
    Parsed next(size_t index) {
        Job& job = m_jobs[index];
        if (m_threads.empty()) return readNext(job);
        std::unique_lock guard(m_lock);
        m_forWriter.wait(guard, [&] { return !job.ready.empty(); });
        Parsed parsed = std::move(job.ready.front());
        job.ready.pop_front();
        m_queued -= parsed.weight;
        guard.unlock();
        m_forReaders.notify_all();
        return parsed;
    }

    // The writer is done with job `index` (all written, or failed): what is
    // left of it is dropped and the next job becomes the writer's.
    void finish(size_t index) {
        Job& job = m_jobs[index];
        {
            std::lock_guard guard(m_lock);
            job.abandoned = true;
            for (const Parsed& parsed : job.ready) m_queued -= parsed.weight;
            job.ready.clear();
            m_head = index + 1;
        }
        m_forReaders.notify_all();
    }

private:
    void work() {
        while (true) {
            size_t index;
            {
                std::unique_lock guard(m_lock);
                m_forReaders.wait(
                    guard, [&] { return m_stopping || m_nextJob >= m_jobs.size() || m_nextJob < m_head + m_window; });
                if (m_stopping || m_nextJob >= m_jobs.size()) return;
                index = m_nextJob++;
            }
            read(index);
        }
    }

    void read(size_t index) {
        Job& job = m_jobs[index];
        while (true) {
            {
                std::lock_guard guard(m_lock);
                if (m_stopping || job.abandoned) return;
            }
            Parsed parsed = readNext(job);
            const bool last = !parsed.more;
            {
                std::unique_lock guard(m_lock);
                // The file the writer is on may always hand over a batch or
                // two, so the writer never waits on the limit.
                m_forReaders.wait(guard, [&] {
                    return m_stopping || job.abandoned || m_queued + parsed.weight <= m_limit ||
                           (index == m_head && job.ready.size() < 2);
                });
                if (m_stopping || job.abandoned) return;
                m_queued += parsed.weight;
                job.ready.push_back(std::move(parsed));
            }
            m_forWriter.notify_one();
            if (last) return;
        }
    }

    std::vector<Job>& m_jobs;
    const size_t m_limit;
    const size_t m_window;  // files read ahead of the writer at most
    std::mutex m_lock;
    std::condition_variable m_forReaders;
    std::condition_variable m_forWriter;
    size_t m_nextJob = 0;  // the next file a reading thread takes
    size_t m_head = 0;  // the file the writer is on
    size_t m_queued = 0;  // weight of the batches waiting for the writer
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Writes the batches of one job as they come; the outcome of the file.
IngestOutcome writeJob(UsageStore& store, Pipeline& pipeline, size_t index, const Job& job) {
    FileWriter writer(store, job.plan);
    while (true) {
        Parsed parsed = pipeline.next(index);
        if (!parsed.output) return IngestOutcome::failed(std::string(kParserStopped));
        if (!*parsed.output) return IngestOutcome::failed(parsed.output->error().message);
        if (Status written = writer.write(**parsed.output, parsed.more); !written)
            return IngestOutcome::failed(written.error().message);
        if (!parsed.more) return std::move(writer).ingested();
    }
}

}  // namespace

unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<IngestOutcome> ingest_files(UsageStore& store, const std::vector<SourceFile>& files,
                                        const PipelineOptions& options) {
    std::vector<IngestOutcome> outcomes(files.size());
    std::vector<Job> jobs;
    std::vector<size_t> fileJobs;  // index in `files` of each job
    // The checkpoint lookups share one read transaction: one set of locks
    // instead of one per file.
    const bool reading = store.begin().ok();
    for (size_t i = 0; i < files.size(); ++i) {
        const SourceFile& file = files[i];
        try {
            auto planned = plan_file(store, file.path, file.file_id, file.kind, file.measured);
            if (auto* outcome = std::get_if<IngestOutcome>(&planned)) {
                outcomes[i] = std::move(*outcome);
                continue;
            }
            Job& job = jobs.emplace_back();
            job.plan = std::move(std::get<FilePlan>(planned));
            job.reader = options.reader_for ? options.reader_for(file.kind) : reader_for(file.kind);
            job.start = job.plan.start;
            job.state = job.plan.state;
            fileJobs.push_back(i);
        } catch (...) {
            outcomes[i] = IngestOutcome::failed(std::string(kParserStopped));
        }
    }
    if (reading && !store.commit().ok()) store.rollback();
    if (jobs.empty()) return outcomes;
    if (options.before_writing) options.before_writing();

    // A large backlog gets a page cache that holds what its commits touch
    // (some 500 pages each, all over four indexes): with the default 2 MiB,
    // pages are read again and again and commits spill pages to the log
    // before they are done. Reading afterwards takes the small cache again,
    // which costs a cycle less memory.
    uint64_t backlog = 0;
    for (const Job& job : jobs) backlog += job.plan.compressed ? job.plan.size : job.plan.size - job.plan.start;
    std::optional<int64_t> usualCache;
    if (backlog >= kLargeBacklogBytes) {
        if (auto size = store.cacheSize(); size && store.setCacheSize(kLargeBacklogCacheSize)) usualCache = *size;
    }

    const unsigned wanted = options.threads ? options.threads : usable_cores();
    const unsigned threads = wanted <= 1 ? 0 : unsigned(std::min<size_t>(wanted, jobs.size()));
    Pipeline pipeline(jobs, options, threads);
    for (size_t index = 0; index < jobs.size(); ++index) {
        IngestOutcome& outcome = outcomes[fileJobs[index]];
        try {
            outcome = writeJob(store, pipeline, index, jobs[index]);
        } catch (...) {
            // The batch's transaction was rolled back as its guard unwound.
            outcome = IngestOutcome::failed(std::string(kParserStopped));
        }
        pipeline.finish(index);
    }
    if (usualCache) (void)store.setCacheSize(*usualCache);
    return outcomes;
}

}  // namespace tallyloom::ingest
