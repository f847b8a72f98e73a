#include "ReceivedStore.h"

#include <stdexcept>

#include <sqlite3.h>

#include "RequestJudge.h"

namespace terminal_api {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS received (
  id INTEGER PRIMARY KEY,
  received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  peer TEXT NOT NULL,
  status INTEGER NOT NULL,
  Account TEXT NOT NULL,
  AccountName TEXT NOT NULL,
  SubscriptionType TEXT NOT NULL,
  Tech TEXT NOT NULL,
  TechInfo TEXT NOT NULL,
  Term TEXT NOT NULL,
  TimeStamp TEXT NOT NULL
);
)sql";

constexpr const char* kInsert =
    "INSERT INTO received (peer, status, Account, AccountName, SubscriptionType, Tech, "
    "TechInfo, Term, TimeStamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kSelectNewestFirst =
    "SELECT id, received_at, peer, status, Account, AccountName, SubscriptionType, Tech, "
    "TechInfo, Term, TimeStamp FROM received ORDER BY id DESC";

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        Fail(db, "cannot prepare a statement");
    }
    return Statement(raw);
}

void BindText(sqlite3* db, sqlite3_stmt* statement, int index, const std::string& text) {
    if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(db, "cannot bind a value");
    }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

}  // namespace

void ReceivedStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }

ReceivedStore::ReceivedStore(const std::string& path, Access access) {
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READONLY;
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    m_db.reset(raw);
    if (opened != SQLITE_OK) {
        Fail(raw, "cannot open " + path);
    }
    // The server writes while `list` may read from another process.
    sqlite3_busy_timeout(m_db.get(), 5000);
    if (access == Access::ReadWrite) {
        if (sqlite3_exec(m_db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(m_db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            Fail(m_db.get(), "cannot prepare " + path);
        }
    }
}

ReceivedStore::~ReceivedStore() = default;

std::int64_t ReceivedStore::Add(const nlohmann::json& document, const std::string& peer,
                                int status) {
    Statement insert = Prepare(m_db.get(), kInsert);
    BindText(m_db.get(), insert.get(), 1, peer);
    sqlite3_bind_int(insert.get(), 2, status);
    int index = 3;
    for (const char* name : kDocumentMembers) {
        BindText(m_db.get(), insert.get(), index++, document.at(name).get<std::string>());
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE) {
        Fail(m_db.get(), "cannot store a document");
    }
    return sqlite3_last_insert_rowid(m_db.get());
}

std::vector<ReceivedRecord> ReceivedStore::NewestFirst() const {
    std::vector<ReceivedRecord> records;
    Statement select = Prepare(m_db.get(), kSelectNewestFirst);
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        ReceivedRecord record;
        record.id = sqlite3_column_int64(select.get(), 0);
        record.received_at = ColumnText(select.get(), 1);
        record.peer = ColumnText(select.get(), 2);
        record.status = sqlite3_column_int(select.get(), 3);
        record.document = nlohmann::json::object();
        int column = 4;
        for (const char* name : kDocumentMembers) {
            record.document[name] = ColumnText(select.get(), column++);
        }
        records.push_back(std::move(record));
    }
    if (step != SQLITE_DONE) {
        Fail(m_db.get(), "cannot read the documents");
    }
    return records;
}

}  // namespace terminal_api
