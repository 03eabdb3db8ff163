// Antigravity conversation databases: the wire-format reader, the private
// copies and the reader itself, on databases and blobs built here.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "StoreTestSupport.h"
#include "countwell/tallyloom-core/ingest/IngestDriver.h"
#include "countwell/tallyloom-core/sources/AntigravityCopy.h"
#include "countwell/tallyloom-core/sources/AntigravityProto.h"
#include "countwell/tallyloom-core/sources/AntigravityReader.h"

namespace tallyloom {
namespace {

namespace fs = std::filesystem;
using namespace antigravity;
using testing::TempDir;

// A minimal protocol-buffer writer.
std::string varint(uint64_t value) {
    std::string out;
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value) byte |= 0x80;
        out += char(byte);
    } while (value);
    return out;
}
std::string vfield(uint64_t number, uint64_t value) { return varint(number << 3) + varint(value); }
std::string bfield(uint64_t number, const std::string& payload) {
    return varint((number << 3) | 2) + varint(payload.size()) + payload;
}
std::string timestamp(uint64_t seconds, uint64_t nanos = 0) {
    return vfield(1, seconds) + (nanos ? vfield(2, nanos) : std::string());
}
std::string usage(uint64_t input, uint64_t output, uint64_t cacheWrite, uint64_t cacheRead, uint64_t thinking = 0,
                  uint64_t extra = 0) {
    return vfield(2, input) + vfield(3, output) + vfield(4, cacheWrite) + vfield(5, cacheRead) + vfield(9, thinking) +
           vfield(10, extra);
}
std::string lastStep(const std::string& index) { return bfield(20, bfield(1, "last_step_index") + bfield(2, index)); }
// gen_metadata.data: field 1 holds the generation (usage in 4, model in 19).
std::string generation(const std::string& usageMessage, const std::string& model, const std::string& extra = "") {
    return bfield(1, bfield(4, usageMessage) + (model.empty() ? "" : bfield(19, model)) + extra);
}
std::string stepMetadata(std::optional<uint64_t> seconds, const std::string& name, const std::string& callId = "") {
    std::string tool = (callId.empty() ? "" : bfield(1, callId)) + (name.empty() ? "" : bfield(2, name));
    return (seconds ? bfield(1, timestamp(*seconds)) : "") + bfield(4, tool);
}

class SqliteFile {
public:
    explicit SqliteFile(const fs::path& path) {
        fs::create_directories(path.parent_path());
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    void exec(const char* sql) {
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }
    // Values: integers as int64_t, blobs as std::string, NULL as std::monostate.
    using Value = std::variant<std::monostate, int64_t, std::string>;
    void insert(const char* sql, const std::vector<Value>& values) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        for (size_t i = 0; i < values.size(); ++i) {
            const int index = int(i + 1);
            if (auto* n = std::get_if<int64_t>(&values[i]))
                sqlite3_bind_int64(stmt, index, *n);
            else if (auto* b = std::get_if<std::string>(&values[i]))
                sqlite3_bind_blob(stmt, index, b->data(), int(b->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, index);
        }
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
    }

private:
    sqlite3* m_db = nullptr;
};

// Points TMPDIR at a folder of the test and restores it afterwards.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const fs::path& path) {
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

bool isEmptyFolder(const fs::path& path) { return fs::is_directory(path) && fs::is_empty(path); }

TEST(AntigravityProtoTests, DamageEndsTheScanButKeepsEarlierFields) {
    const std::string good = vfield(1, 7) + bfield(2, "ab") + varint((3 << 3) | 1) + std::string(8, '\0') +
                             varint((4 << 3) | 5) + std::string(4, '\0') + vfield(6, 300);
    EXPECT_EQ(find_proto_varint_field(good, 1), 7u);
    EXPECT_EQ(find_proto_bytes_field(good, 2), "ab");
    EXPECT_EQ(find_proto_varint_field(good, 6), 300u);  // found after the skipped fixed-width fields
    EXPECT_EQ(find_proto_varint_field(good, 2), std::nullopt);  // wrong wire type

    const struct {
        const char* what;
        std::string damage;
    } damages[] = {
        {"eleven-byte varint", varint(9 << 3) + std::string(10, '\x80') + "\x01"},
        {"length past the end", varint((9 << 3) | 2) + varint(50) + "short"},
        {"field number 0", varint(0) + varint(1)},
        {"wire type 3", varint((9 << 3) | 3)},
        {"cut fixed64", varint((9 << 3) | 1) + "abc"},
    };
    for (const auto& d : damages) {
        const std::string blob = vfield(1, 5) + d.damage + vfield(8, 1);
        EXPECT_EQ(find_proto_varint_field(blob, 1), 5u) << d.what;
        EXPECT_EQ(find_proto_varint_field(blob, 8), std::nullopt) << d.what;
    }

    const std::string maxVarint = std::string(9, '\xff') + "\x01";
    ProtoCursor tenBytes{maxVarint, 0};
    EXPECT_EQ(read_proto_varint(tenBytes), UINT64_MAX);
}

TEST(AntigravityProtoTests, TextsAndTimestamps) {
    EXPECT_EQ(proto_text(bfield(1, "  main \n"), 1), "main");
    EXPECT_EQ(proto_text(bfield(1, "   "), 1), std::nullopt);
    EXPECT_EQ(proto_text(bfield(1, "\xff\xfe"), 1), std::nullopt);
    EXPECT_EQ(proto_text(bfield(2, "x"), 1), std::nullopt);

    EXPECT_EQ(proto_timestamp_ms(timestamp(1700000000, 123999999)), 1700000000123);
    EXPECT_EQ(proto_timestamp_ms(timestamp(1700000000, 5000000000)), 1700000000999);
    EXPECT_EQ(proto_timestamp_ms(timestamp(32503680000)), 32503680000000);
    EXPECT_EQ(proto_timestamp_ms(timestamp(32503680001)), std::nullopt);
    EXPECT_EQ(proto_timestamp_ms(vfield(2, 5)), std::nullopt);
}

TEST(AntigravityReaderTests, GenerationUsageMapping) {
    auto u = generation_usage(usage(100, 20, 5, 1000, 15, 30));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->input, 100u);
    EXPECT_EQ(u->cache_read, 1000u);
    EXPECT_EQ(u->cache_write, 5u);
    EXPECT_EQ(u->output, 45u);
    EXPECT_EQ(u->reasoning, 15u);
    EXPECT_EQ(u->request_size, 1105u);
    EXPECT_EQ(generation_usage(usage(1, 50, 0, 0, 15, 30))->output, 50u);
    EXPECT_TRUE(generation_usage(usage(1000000000000, 0, 0, 0)));
    EXPECT_FALSE(generation_usage(usage(1, 0, 0, 0, 0, 1000000000001)));
    EXPECT_EQ(generation_usage("")->request_size, 0u);
}

TEST(AntigravityReaderTests, FileUrisBecomePaths) {
    const struct {
        const char* uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///Users/me/My%20Project/", "/Users/me/My Project"},
        {"file:///C:/projects/app", "C:\\projects\\app"},
        {"file:///C:/", "C:\\"},
        {"file://server/share", "//server/share"},
        {"file:///a%2", "/a%2"},
        {"file:///a%zz/b%2f", "/a%zz/b"},
        {"file:///%ff", std::nullopt},
        {"file:///", std::nullopt},
        {"https://x/y", std::nullopt},
        {"/plain/path", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(file_uri_to_path(c.uri), c.path) << c.uri;
}

TEST(AntigravityReaderTests, ClientComesFromTheDataRootName) {
    EXPECT_EQ(client_of("/h/.gemini/antigravity-ide/conversations/c.db"), "antigravity_ide");
    EXPECT_EQ(client_of("/h/.gemini/Antigravity-CLI/conversations/c.db"), "antigravity_cli");
    EXPECT_EQ(client_of("/h/.gemini/antigravity/conversations/c.db"), "antigravity");
    EXPECT_EQ(client_of("c.db"), "antigravity");
}

// A conversation database under <home>/antigravity/conversations.
class AntigravityConversation : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tmp.path());
        root = home.path() / "antigravity";
        dbPath = root / "conversations" / "conv1.db";
        db = std::make_unique<SqliteFile>(dbPath);
        db->exec(
            "CREATE TABLE gen_metadata (idx INTEGER, data BLOB);"
            "CREATE TABLE steps (idx INTEGER, status INTEGER, metadata BLOB, error_details BLOB);"
            "CREATE TABLE trajectory_metadata_blob (id TEXT, data BLOB)");
    }

    void trajectory(std::optional<uint64_t> seconds) {
        std::string blob = bfield(1, bfield(1, "file:///projects/my%20app/") + bfield(4, " feature/x "));
        if (seconds) blob += bfield(2, timestamp(*seconds));
        db->insert("INSERT INTO trajectory_metadata_blob VALUES ('main', ?1)", {blob});
    }
    void gen(int64_t idx, const std::string& data) {
        db->insert("INSERT INTO gen_metadata VALUES (?1, ?2)", {idx, data});
    }
    void step(int64_t idx, int64_t status, const std::string& metadata, SqliteFile::Value error = {}) {
        db->insert("INSERT INTO steps VALUES (?1, ?2, ?3, ?4)", {idx, status, metadata, error});
    }

    ParserOutput read() {
        auto output = read_database(dbPath);
        EXPECT_TRUE(output.ok()) << (output.ok() ? "" : output.error().message);
        EXPECT_TRUE(isEmptyFolder(tmp.path())) << "a temporary folder was left behind";
        return output.ok() ? std::move(output).value() : ParserOutput();
    }

    TempDir home;
    TempDir tmp;
    ScopedTmpdir scopedTmp{tmp.path()};
    fs::path root;
    fs::path dbPath;
    std::unique_ptr<SqliteFile> db;
};

TEST_F(AntigravityConversation, GenerationsBecomeEvents) {
    trajectory(1700000000);
    step(4, 3, stepMetadata(1700000040, ""));
    step(5, 3, stepMetadata(1700000050, ""));
    step(6, 3, stepMetadata(std::nullopt, ""));
    step(7, 3, stepMetadata(1700000070, ""));
    const std::string u = usage(100, 20, 5, 1000, 15, 30);
    gen(0, generation(u, "gemini-3-pro", lastStep("4")));  // takes step 5
    gen(1, generation(u, "gemini-3-pro", lastStep("+6")));  // step 7
    gen(2, generation(u, "gemini-3-pro", lastStep("5") + lastStep("1")));  // step 6 has no time: step 5
    gen(3, generation(u, "gemini-3-pro", lastStep("x")));  // trajectory
    gen(4, generation(u, "gemini-3-pro",
                      bfield(17, bfield(2, usage(10, 0, 1, 2))) +
                          bfield(17, bfield(2, usage(50, 0, 0, 0)))));  // request size 50
    gen(5, generation(usage(0, 0, 0, 0), "gemini-3-pro"));  // nothing used
    gen(6, generation(u, ""));  // no model
    gen(7, generation(usage(1000000000001, 0, 0, 0), "m"));  // implausible
    gen(8, generation(u, "m", bfield(17, bfield(2, usage(1000000000001, 0, 0, 0)))));  // implausible request
    gen(9, bfield(2, "no generation"));

    ParserOutput output = read();
    ASSERT_EQ(output.events.size(), 5u);
    const UsageEvent& e = output.events[0];
    EXPECT_EQ(e.key, "ag:conv1:0");
    EXPECT_EQ(e.ts_ms, 1700000050000);
    EXPECT_EQ(e.tool, Tool::antigravity);
    EXPECT_EQ(e.client, "antigravity");
    EXPECT_EQ(e.model, "gemini-3-pro");
    EXPECT_EQ(e.project_path, "/projects/my app");
    EXPECT_EQ(e.branch, "feature/x");
    EXPECT_EQ(e.session_id, "conv1");
    EXPECT_EQ(e.thread_id, std::nullopt);
    EXPECT_EQ(e.input, 100u);
    EXPECT_EQ(e.cache_read, 1000u);
    EXPECT_EQ(e.cache_write, 5u);
    EXPECT_EQ(e.output, 45u);
    EXPECT_EQ(e.reasoning, 15u);
    EXPECT_EQ(e.request_input, 1105u);
    EXPECT_EQ(e.accuracy, Accuracy::exact);
    EXPECT_EQ(e.source, "antigravity_db");
    EXPECT_EQ(output.events[1].ts_ms, 1700000070000);
    EXPECT_EQ(output.events[2].ts_ms, 1700000050000);
    EXPECT_EQ(output.events[3].ts_ms, 1700000000000);
    EXPECT_EQ(output.events[4].request_input, 50u);
    EXPECT_EQ(output.warnings,
              (std::vector<std::string>{"generation 6: no model id", "generation 7: implausible token count",
                                        "generation 8: implausible token count"}));
    EXPECT_EQ(output.end_offset, fs::file_size(dbPath));
    EXPECT_TRUE(output.new_state.is_null());
}

TEST_F(AntigravityConversation, NoTimeAnywhereWarns) {
    trajectory(std::nullopt);
    gen(3, generation(usage(1, 1, 0, 0), "m", lastStep("9")));
    ParserOutput output = read();
    EXPECT_TRUE(output.events.empty());
    EXPECT_EQ(output.warnings, std::vector<std::string>{"generation 3: no timestamp"});
}

TEST_F(AntigravityConversation, ToolStepsBecomeToolCalls) {
    trajectory(1700000000);
    step(12, 3, stepMetadata(std::nullopt, "n"));  // trajectory time, index key
    step(13, 6, stepMetadata(1700000013, "run", "call-1"));  // failed by status
    step(14, 1, stepMetadata(1700000014, "edit"), std::string("boom"));
    step(15, 1, stepMetadata(1700000015, "view"), std::string(""));
    step(16, 3, stepMetadata(1700000016, "", "orphan-id"));  // no name: nothing
    db->insert("INSERT INTO steps VALUES (NULL, 3, ?1, NULL)", {stepMetadata(1, "ignored")});

    ParserOutput output = read();
    ASSERT_EQ(output.tool_calls.size(), 4u);
    const struct {
        const char* key;
        int64_t ts;
        std::optional<bool> failed;
    } expected[] = {
        {"agt:conv1:s12", 1700000000000, false},
        {"agt:conv1:call-1", 1700000013000, true},
        {"agt:conv1:s14", 1700000014000, true},
        {"agt:conv1:s15", 1700000015000, std::nullopt},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(output.tool_calls[i].key, expected[i].key);
        EXPECT_EQ(output.tool_calls[i].ts_ms, expected[i].ts);
        EXPECT_EQ(output.tool_calls[i].failed, expected[i].failed) << expected[i].key;
        EXPECT_EQ(output.tool_calls[i].project_path, "/projects/my app");
        EXPECT_EQ(output.tool_calls[i].session_id, "conv1");
    }
    EXPECT_EQ(output.tool_calls[0].name, "n");
}

TEST_F(AntigravityConversation, SummariesNameThreadAndAgent) {
    trajectory(1700000000);
    gen(0, generation(usage(1, 1, 0, 0), "m"));
    step(1, 3, stepMetadata(1700000001, "grep"));
    SqliteFile summaries(root / "conversation_summaries.db");
    summaries.exec(
        "CREATE TABLE conversation_summaries (conversation_id TEXT, parent_conversation_id TEXT, agent_name TEXT);"
        "INSERT INTO conversation_summaries VALUES ('conv1', ' p ', '  reviewer  ');"
        "INSERT INTO conversation_summaries VALUES ('self', 'self', 'x')");

    ParserOutput output = read();
    ASSERT_EQ(output.events.size(), 1u);
    EXPECT_EQ(output.events[0].session_id, "p");
    EXPECT_EQ(output.events[0].thread_id, "conv1");
    EXPECT_EQ(output.events[0].agent, "reviewer");
    ASSERT_EQ(output.tool_calls.size(), 1u);
    EXPECT_EQ(output.tool_calls[0].session_id, "p");
    EXPECT_EQ(output.tool_calls[0].agent, "reviewer");

    // A conversation that names itself as parent is a root conversation.
    fs::copy_file(dbPath, root / "conversations" / "self.db");
    auto self = read_database(root / "conversations" / "self.db");
    ASSERT_TRUE(self.ok());
    ASSERT_EQ(self->events.size(), 1u);
    EXPECT_EQ(self->events[0].session_id, "self");
    EXPECT_EQ(self->events[0].thread_id, std::nullopt);
    EXPECT_EQ(self->events[0].agent, std::nullopt);
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
}

TEST_F(AntigravityConversation, OtherDatabasesAndFailuresLeaveNoCopyBehind) {
    SqliteFile other(root / "conversations" / "other.db");
    other.exec("CREATE TABLE steps (idx INTEGER)");
    auto notOurs = read_database(root / "conversations" / "other.db");
    ASSERT_TRUE(notOurs.ok());
    EXPECT_EQ(notOurs->warnings, std::vector<std::string>{"not an Antigravity conversation database"});
    EXPECT_TRUE(isEmptyFolder(tmp.path()));

    gen(0, generation(usage(1, 1, 0, 0), "m"));
    db->insert("INSERT INTO gen_metadata VALUES ('text index', NULL)", {});
    EXPECT_FALSE(read_database(dbPath).ok());
    EXPECT_TRUE(isEmptyFolder(tmp.path()));

    EXPECT_FALSE(read_database(root / "conversations" / "missing.db").ok());
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
}

TEST_F(AntigravityConversation, CopyIncludesTheWriteAheadLog) {
    db->exec("PRAGMA journal_mode = WAL");
    trajectory(1700000000);
    gen(0, generation(usage(1, 1, 0, 0), "m"));
    ASSERT_TRUE(fs::exists(dbPath.string() + "-wal"));
    ParserOutput output = read();
    EXPECT_EQ(output.events.size(), 1u);  // the row lives only in the log so far
}

TEST_F(AntigravityConversation, ReReadsThroughTheDriverAddNothingTwice) {
    auto store = testing::openStore(home / "usage.db");
    ASSERT_TRUE(store);
    trajectory(1700000000);
    gen(0, generation(usage(10, 2, 0, 0), "gemini-3-pro"));
    step(1, 3, stepMetadata(1700000001, "grep", "call-9"));
    auto ingest = [&] { return ingest::ingest_file(*store, dbPath, "id", ParserKind::antigravity_db); };

    EXPECT_EQ(ingest().items, 2u);
    gen(1, generation(usage(20, 4, 0, 0), "gemini-3-pro"));
    EXPECT_EQ(ingest().items, 3u);
    EXPECT_EQ(ingest().kind, IngestOutcome::Kind::unchanged);
    EXPECT_EQ(testing::rawRows(store->handle(), "SELECT key, input, output FROM usage_event ORDER BY key"),
              "ag:conv1:0|10|2\nag:conv1:1|20|4\n");
    EXPECT_EQ(testing::rawRows(store->handle(), "SELECT key, name, failed FROM tool_call"),
              "agt:conv1:call-9|grep|0\n");
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
}

TEST(AntigravityCopyTests, StaleCopiesAreRemovedOnlyInTheBase) {
    TempDir base;
    TempDir outside;
    const int64_t now = 2000000000;
    auto make = [&](const fs::path& path, int64_t ageSeconds) {
        fs::create_directories(path / "inner");
        testing::writeFile(path / "inner" / "c.db", "x");
        const auto when =
            fs::file_time_type::clock::now() -
            std::chrono::seconds(std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1) - now +
                                 ageSeconds);
        fs::last_write_time(path, when);
    };
    make(base / "tallyloom-ag-OLD123", 601);
    make(base / "tallyloom-ag-NEW123", 10);
    make(base / "other-OLD", 601);
    make(outside / "target", 601);
    fs::create_directory_symlink(outside / "target", base / "tallyloom-ag-LINK12");
    testing::writeFile(base / "tallyloom-ag-file", "x");

    remove_stale_copies(base.path(), now);
    EXPECT_FALSE(fs::exists(base / "tallyloom-ag-OLD123"));
    EXPECT_TRUE(fs::exists(base / "tallyloom-ag-NEW123"));
    EXPECT_TRUE(fs::exists(base / "other-OLD"));
    EXPECT_TRUE(fs::is_symlink(base / "tallyloom-ag-LINK12"));
    EXPECT_TRUE(fs::exists(outside / "target" / "inner" / "c.db"));
    EXPECT_TRUE(fs::exists(base / "tallyloom-ag-file"));
}

TEST(AntigravityCopyTests, TemporaryBaseIsPrivateToTheUser) {
    TempDir shared;
    EXPECT_EQ(*temp_base("/some/tmp", shared.path()), fs::path("/some/tmp"));

    const fs::path expected = shared / ("tallyloom-" + std::to_string(::getuid()));
    for (const char* tmpdir : {static_cast<const char*>(nullptr), ""}) {
        auto base = temp_base(tmpdir, shared.path());
        ASSERT_TRUE(base.ok()) << base.error().message;
        EXPECT_EQ(*base, expected);
        struct stat info {};
        ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }

    ::chmod(expected.c_str(), 0777);
    ASSERT_TRUE(temp_base(nullptr, shared.path()).ok());
    struct stat info {};
    ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    fs::remove(expected);
    fs::create_directory(shared / "elsewhere");
    fs::create_directory_symlink(shared / "elsewhere", expected);
    EXPECT_FALSE(temp_base(nullptr, shared.path()).ok());
}

TEST(AntigravityCopyTests, CopyIsPrivateAndGoesWithItsObject) {
    TempDir base;
    TempDir data;
    {
        SqliteFile source(data / "x.db");
        source.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1)");
    }
    fs::path folder;
    {
        auto copy = open_copy_in(data / "x.db", base.path());
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        folder = copy->folder();
        EXPECT_EQ(folder.parent_path(), base.path());
        EXPECT_EQ(folder.filename().string().rfind("tallyloom-ag-", 0), 0u);
        EXPECT_EQ(folder.filename().string().size(), 19u);
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(copy->db().hasTable("t").value());
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(isEmptyFolder(base.path()));
}

}  // namespace
}  // namespace tallyloom
