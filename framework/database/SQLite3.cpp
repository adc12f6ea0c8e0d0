/*
 * Runs SQL on one SQLite connection and returns the rows as text. open drops the connection held
 * before, and both exec forms throw when none is open. The form without values may hold several
 * statements, while the other prepares a single statement and binds its values. NULL comes back as
 * an empty string; exec reports failure by exception, open and close by return code.
 */
#include "vora/SQLite3.h"

#include <sqlite3.h>

#include <cstring>

#include "vora/Exception.h"

namespace vora {

class SQLite3::Impl {
public:
    sqlite3* db = nullptr;

    void requireOpen() const
    {
        if (!db)
            throw exception("no database is open");
    }
};

namespace {

// sqlite3_exec calls this for each row, with the Table as `context`. Names are taken from the
// first row, so a query without rows leaves columns empty, and rows of later statements are added
// under the names of the first.
int collectRow(void* context, int count, char** values, char** names)
{
    SQLite3::Table* table = static_cast<SQLite3::Table*>(context);
    if (table->columns.empty()) {
        for (int i = 0; i < count; ++i)
            table->columns.emplace_back(names[i] ? names[i] : "");
    }
    std::vector<std::string> row;
    row.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        row.emplace_back(values[i] ? values[i] : "");
    table->rows.push_back(std::move(row));
    // Any other value would make sqlite3_exec stop with SQLITE_ABORT.
    return 0;
}

// Finalizes a prepared statement on every way out.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing null does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

SQLite3::SQLite3() : impl_(new Impl) {}

SQLite3::~SQLite3()
{
    close();
    delete impl_;
}

int SQLite3::open(const std::string& path)
{
    close();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it has to be closed
        // too.
        sqlite3_close(db);
        return static_cast<int>(kErrorGeneral);
    }
    impl_->db = db;
    return 0;
}

int SQLite3::close()
{
    if (!impl_->db)
        return 0;
    int rc = sqlite3_close(impl_->db);
    impl_->db = nullptr;
    return rc;
}

SQLite3::Table SQLite3::exec(const std::string& sql)
{
    impl_->requireOpen();
    Table table;
    char* error = nullptr;
    int rc = sqlite3_exec(impl_->db, sql.c_str(), &collectRow, &table, &error);
    if (rc != SQLITE_OK) {
        // The message is copied before SQLite's own text is freed, so the exception does not
        // depend on it.
        std::string message = error ? error : sqlite3_errmsg(impl_->db);
        sqlite3_free(error);
        throw exception(message);
    }
    return table;
}

SQLite3::Table SQLite3::exec(const std::string& sql, const std::vector<std::string>& params)
{
    impl_->requireOpen();
    Statement st;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(impl_->db, sql.c_str(), static_cast<int>(sql.size()), &st.stmt, &tail) != SQLITE_OK)
        throw exception(sqlite3_errmsg(impl_->db));
    // Empty text or a lone comment prepares without error but yields no statement.
    if (!st.stmt)
        throw invalid_argument("no SQL statement given");
    // `tail` is what follows the first statement. "SELECT ?; " passes, "SELECT ?; SELECT 2" is
    // refused, and so is a comment after the semicolon.
    for (const char* p = tail; p && *p; ++p) {
        if (!std::strchr(" \t\r\n;", *p))
            throw invalid_argument("only one statement can take bound values");
    }
    // SQLite would read a parameter left unbound as NULL without complaint, so the counts must
    // agree.
    if (sqlite3_bind_parameter_count(st.stmt) != static_cast<int>(params.size()))
        throw invalid_argument("the statement takes " + std::to_string(sqlite3_bind_parameter_count(st.stmt)) +
                               " values, " + std::to_string(params.size()) + " given");
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Parameters are numbered from 1. The explicit length keeps zero bytes inside a value, and
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        if (sqlite3_bind_text(st.stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            throw exception(sqlite3_errmsg(impl_->db));
    }
    Table table;
    int columns = sqlite3_column_count(st.stmt);
    for (;;) {
        int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw exception(sqlite3_errmsg(impl_->db));
        if (table.columns.empty()) {
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(st.stmt, c);
                table.columns.emplace_back(name ? name : "");
            }
        }
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // The text is fetched before its length, because the conversion to text can change the
            // byte count.
            const unsigned char* text = sqlite3_column_text(st.stmt, c);
            int bytes = sqlite3_column_bytes(st.stmt, c);
            row.emplace_back(text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                                  : std::string());
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace vora
