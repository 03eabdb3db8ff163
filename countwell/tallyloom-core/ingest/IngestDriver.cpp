#include "countwell/tallyloom-core/ingest/IngestDriver.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "countwell/tallyloom-core/core/Saturating.h"
#include "countwell/tallyloom-core/core/TimeSupport.h"
#include "countwell/tallyloom-core/core/Utf8.h"
#include "countwell/tallyloom-core/ingest/FileIngest.h"
#include "countwell/tallyloom-core/ingest/LogLines.h"
#include "countwell/tallyloom-core/sources/AntigravityReader.h"
#include "countwell/tallyloom-core/sources/ClaudeCodeParser.h"
#include "countwell/tallyloom-core/sources/ClaudeSideFiles.h"
#include "countwell/tallyloom-core/sources/CodexRolloutParser.h"
#include "countwell/tallyloom-core/sources/OpenCodeSessionSelection.h"
#include "countwell/tallyloom-core/store/IngestTx.h"
#include "countwell/tallyloom-core/store/UsageStore.h"

namespace tallyloom::ingest {

namespace {

constexpr std::string_view kCheckpointLookup =
    "SELECT file_id, size, mtime_ms, offset, state FROM file_checkpoint WHERE path = ?1";
constexpr std::string_view kCheckpointUpsert =
    "INSERT INTO file_checkpoint(path, file_id, parser, size, mtime_ms, offset, state, warnings, last_warning, "
    "updated_ms)\n"
    "             VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)\n"
    "             ON CONFLICT(path) DO UPDATE SET file_id = excluded.file_id, parser = excluded.parser, size = "
    "excluded.size,\n"
    "                 mtime_ms = excluded.mtime_ms, offset = excluded.offset, state = excluded.state,\n"
    "                 warnings = excluded.warnings, last_warning = excluded.last_warning, updated_ms = "
    "excluded.updated_ms";

struct Checkpoint {
    std::string file_id;
    int64_t size = 0;
    int64_t mtime_ms = 0;
    int64_t offset = 0;
    std::optional<std::string> state;
};

Result<std::optional<Checkpoint>> lookupCheckpoint(UsageStore& store, const std::string& pathText) {
    return store.queryRow<Checkpoint>(kCheckpointLookup, {pathText}, [](Statement& s) -> Result<Checkpoint> {
        Checkpoint c;
        auto fileId = s.requireText(0);
        if (!fileId) return fileId.error();
        c.file_id = std::move(fileId).value();
        auto size = s.requireInt64(1);
        if (!size) return size.error();
        c.size = *size;
        auto mtime = s.requireInt64(2);
        if (!mtime) return mtime.error();
        c.mtime_ms = *mtime;
        auto offset = s.requireInt64(3);
        if (!offset) return offset.error();
        c.offset = *offset;
        auto state = s.optionalText(4);
        if (!state) return state.error();
        c.state = std::move(state).value();
        return c;
    });
}

nlohmann::json parseState(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    nlohmann::json state = nlohmann::json::parse(*text, nullptr, false);
    return state.is_discarded() ? nlohmann::json() : state;
}

bool resumesFromCheckpoint(ParserKind kind) {
    return kind == ParserKind::claude_code_jsonl || kind == ParserKind::cowork_jsonl ||
           kind == ParserKind::cowork_audit || kind == ParserKind::codex_rollout;
}

}  // namespace

FileStat file_stat_of(const struct stat& st) {
    FileStat result;
    result.size = uint64_t(st.st_size);
    const int64_t seconds = int64_t(st.st_mtim.tv_sec);
    result.mtime_ms =
        seconds < 0 ? 0 : Saturating::add(Saturating::mul(seconds, 1000), int64_t(st.st_mtim.tv_nsec / 1000000));
    return result;
}

Result<FileStat> file_size_and_mtime(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Error{std::strerror(errno)};
    return file_stat_of(st);
}

Reader reader_for(ParserKind kind) {
    switch (kind) {
    case ParserKind::claude_code_jsonl:
    case ParserKind::cowork_jsonl: {
        claude_code::ParserContext context;
        context.source = std::string(toString(kind));
        if (kind == ParserKind::cowork_jsonl) context.fixed_client = "cowork";
        return [context](const std::filesystem::path& path, uint64_t start, const nlohmann::json& state) {
            return claude_code::parse(path, start, state, context);
        };
    }
    case ParserKind::codex_rollout: return codex_rollout::parse;
    // Side files and databases: the audit log resumes at its offset; the
    // others are whole-file kinds (OpenCode carries its state across reads).
    case ParserKind::cowork_audit:
        return [](const std::filesystem::path& path, uint64_t start, const nlohmann::json&) {
            return claude_side_files::read_audit_log(path, start);
        };
    case ParserKind::claude_plan_history:
        return [](const std::filesystem::path& path, uint64_t, const nlohmann::json&) {
            return claude_side_files::read_plan_history(path);
        };
    case ParserKind::antigravity_db:
        return [](const std::filesystem::path& path, uint64_t, const nlohmann::json&) {
            return antigravity::read_database(path);
        };
    case ParserKind::opencode_db:
        return [](const std::filesystem::path& path, uint64_t, const nlohmann::json& state) {
            return opencode::select_sessions(path, state);
        };
    default: break;
    }
    const std::string name(toString(kind));
    return [name](const std::filesystem::path&, uint64_t, const nlohmann::json&) -> Result<ParserOutput> {
        return Error{"no reader for " + name + " files in this build"};
    };
}

std::variant<IngestOutcome, FilePlan> plan_file(UsageStore& store, const std::filesystem::path& path,
                                                const std::string& fileId, ParserKind kind,
                                                const std::optional<FileStat>& status) {
    auto measured = status ? Result<FileStat>(*status) : file_size_and_mtime(path);
    if (!measured) return IngestOutcome::failed(measured.error().message);
    FilePlan plan;
    plan.size = measured->size;
    plan.mtime_ms = measured->mtime_ms;
    if (isDatabaseKind(kind)) {
        std::filesystem::path wal = path;
        wal += "-wal";
        if (auto walStat = file_size_and_mtime(wal)) {
            plan.size = Saturating::add(plan.size, walStat->size);
            plan.mtime_ms = std::max(plan.mtime_ms, walStat->mtime_ms);
        }
    }

    plan.path_text = Utf8::lossy(path.native());
    auto checkpoint = lookupCheckpoint(store, plan.path_text);
    if (!checkpoint) return IngestOutcome::failed(checkpoint.error().message);

    const std::optional<Checkpoint>& cp = *checkpoint;
    const bool sameFile = cp && cp->file_id == fileId;
    if (sameFile && uint64_t(cp->size) == plan.size && cp->mtime_ms == plan.mtime_ms) return IngestOutcome::unchanged();

    plan.path = path;
    plan.file_id = fileId;
    plan.kind = kind;
    plan.compressed = is_zst(path);
    plan.whole_file = isWholeFileKind(kind);
    if (sameFile) {
        if (kind == ParserKind::opencode_db) {
            plan.state = parseState(cp->state);
        } else if (resumesFromCheckpoint(kind) && !plan.compressed && plan.size >= uint64_t(cp->offset)) {
            plan.start = uint64_t(cp->offset);
            plan.state = parseState(cp->state);
        }
    }
    return plan;
}

bool continues_after(const FilePlan& plan, const ParserOutput& batch, uint64_t start) {
    if (plan.whole_file || batch.countedItems() < ParserOutput::kBatchItemLimit || batch.end_offset <= start)
        return false;
    return batch.end_offset < plan.size || plan.compressed;
}

Status FileWriter::write(ParserOutput& batch, bool more) {
    auto tx = IngestTx::begin(m_store);
    if (!tx) return tx.error();
    if (Status applied = tx->apply_batch(batch); !applied) return applied;

    for (std::string& warning : batch.warnings) WarningList::keep(m_warnings.texts, std::move(warning));
    m_warnings.count = Saturating::add(m_warnings.count, batch.warning_count);

    uint64_t storedSize;
    if (m_plan.compressed)
        storedSize = more ? 0 : m_plan.size;
    else
        storedSize = (batch.end_offset >= m_plan.size || m_plan.whole_file) ? m_plan.size : batch.end_offset;

    const std::string stateText = batch.new_state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::optional<std::string> lastWarning;
    if (!m_warnings.texts.empty()) lastWarning = m_warnings.texts.back();
    Status written = m_store.execute(
        kCheckpointUpsert, {std::string_view(m_plan.path_text), std::string_view(m_plan.file_id), toString(m_plan.kind),
                            Saturating::toI64(storedSize), m_plan.mtime_ms, Saturating::toI64(batch.end_offset),
                            std::string_view(stateText), Saturating::toI64(m_warnings.count), sqlText(lastWarning),
                            TimeSupport::now_ms()});
    if (!written) return written;
    if (Status committed = tx->commit(); !committed) return committed;

    m_items = Saturating::add(m_items, uint64_t(batch.rowItems()));
    return {};
}

IngestOutcome FileWriter::ingested() && {
    return IngestOutcome::ingested(std::move(m_warnings.texts), m_warnings.count, m_items);
}

IngestOutcome ingest_file(UsageStore& store, const std::filesystem::path& path, const std::string& fileId,
                          ParserKind kind) {
    return ingest_file_with(store, path, fileId, kind, reader_for(kind));
}

IngestOutcome ingest_file_with(UsageStore& store, const std::filesystem::path& path, const std::string& fileId,
                               ParserKind kind, const Reader& reader) {
    auto planned = plan_file(store, path, fileId, kind, std::nullopt);
    if (auto* outcome = std::get_if<IngestOutcome>(&planned)) return std::move(*outcome);
    const FilePlan& plan = std::get<FilePlan>(planned);

    FileWriter writer(store, plan);
    uint64_t start = plan.start;
    nlohmann::json state = plan.state;
    while (true) {
        auto output = reader(plan.path, start, state);
        if (!output) return IngestOutcome::failed(output.error().message);
        ParserOutput& batch = *output;
        const bool more = continues_after(plan, batch, start);
        if (Status written = writer.write(batch, more); !written) return IngestOutcome::failed(written.error().message);
        if (!more) break;
        start = batch.end_offset;
        state = std::move(batch.new_state);
    }
    return std::move(writer).ingested();
}

}  // namespace tallyloom::ingest
