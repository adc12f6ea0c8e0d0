// The SQLite wrapper over a real database file.
#include <gtest/gtest.h>

#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/TempDir.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/SQLite3.h"

namespace {

class VoraSQLite3 : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a closed database.
        ASSERT_EQ(db.open(dir.file("test.db")), 0);
        // The form without bound values runs several statements in one call; the bound form
        // refuses that.
        db.exec("CREATE TABLE monitors (serial TEXT, product TEXT, hours INTEGER);"
                "INSERT INTO monitors VALUES ('12345678', 'MODEL-A', 10);");
    }
    // Must stay before db: members are destroyed in reverse order, so the database goes first,
    // while its directory still exists.
    twqz_test::TempDir dir;
    vora::SQLite3 db;
};

TEST_F(VoraSQLite3, RowsComeBackAsTextWithColumnNames)
{
    vora::SQLite3::Table t = db.exec("SELECT serial, hours, NULL AS missing FROM monitors");
    EXPECT_EQ(t.columns, (std::vector<std::string>{"serial", "hours", "missing"}));
    ASSERT_EQ(t.rows.size(), 1u);
    // The integer 10 becomes "10" and NULL becomes an empty string, so a caller cannot tell NULL
    // from empty text.
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"12345678", "10", ""}));
}

TEST_F(VoraSQLite3, NoRowsGiveAnEmptyTable)
{
    vora::SQLite3::Table t = db.exec("SELECT * FROM monitors WHERE hours > 100");
    // The column names are missing too, although the statement has columns: an empty result tells
    // nothing about its shape.
    EXPECT_TRUE(t.columns.empty());
    EXPECT_TRUE(t.rows.empty());
    t = db.exec("SELECT * FROM monitors WHERE hours > ?", {"100"});
    EXPECT_TRUE(t.columns.empty());
    EXPECT_TRUE(t.rows.empty());
}

TEST_F(VoraSQLite3, FailingStatementThrowsSQLitesMessage)
{
    try {
        db.exec("SELECT * FROM nowhere");
        FAIL() << "no exception";
    } catch (const vora::exception& e) {
        EXPECT_CODE(vora::kErrorGeneral, e.getCode());
        EXPECT_EQ(e.getMessage(), "no such table: nowhere");
    }
    EXPECT_THROW(db.exec("SELECT * FROM nowhere WHERE a = ?", {"x"}), vora::exception);
}

TEST_F(VoraSQLite3, BoundValuesNeverBecomeSQL)
{
    // Pasted into the statement, this text would close the literal and drop the table. Bound, it
    // is stored as it stands, and the SELECT finds the row by the same text.
    const std::string hostile = "x'); DROP TABLE monitors; --";
    db.exec("INSERT INTO monitors VALUES (?, ?, ?)", {hostile, "O'Brien", "3"});
    vora::SQLite3::Table t = db.exec("SELECT product, hours FROM monitors WHERE serial = ?", {hostile});
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"O'Brien", "3"}));
    // Two rows: the one from SetUp and the one inserted here.
    EXPECT_EQ(db.exec("SELECT count(*) FROM monitors").rows[0][0], "2") << "the table is still there";
}

TEST_F(VoraSQLite3, BoundFormRefusesMismatchesAndSecondStatements)
{
    // The braces choose the bound form even when empty. The number of values must match the
    // placeholders exactly: none for one and one for none are both refused.
    EXPECT_THROW(db.exec("SELECT * FROM monitors WHERE serial = ?", {}), vora::invalid_argument);
    EXPECT_THROW(db.exec("SELECT * FROM monitors", {"extra"}), vora::invalid_argument);
    EXPECT_THROW(db.exec("SELECT 1; DROP TABLE monitors", {}), vora::invalid_argument);
    EXPECT_THROW(db.exec("", {}), vora::invalid_argument);
    // A closing semicolon and blanks do not count as a second statement. The count of 1 also shows
    // that the refused DROP did not run.
    EXPECT_EQ(db.exec("SELECT count(*) FROM monitors;  ", {}).rows[0][0], "1");
}

TEST_F(VoraSQLite3, CloseTwiceAndExecWhenClosed)
{
    EXPECT_EQ(db.close(), 0);
    EXPECT_EQ(db.close(), 0);
    EXPECT_THROW(db.exec("SELECT 1"), vora::exception);
    EXPECT_THROW(db.exec("SELECT ?", {"1"}), vora::exception);
    // A closed wrapper can be opened again.
    ASSERT_EQ(db.open(dir.file("test.db")), 0) << "the file keeps what was written";
    EXPECT_EQ(db.exec("SELECT serial FROM monitors").rows[0][0], "12345678");
}

TEST(VoraSQLite3Open, UnopenableFileLeavesTheWrapperClosed)
{
    twqz_test::TempDir dir;
    vora::SQLite3 db;
    // SQLite creates a missing file but not its directories, so this open fails.
    EXPECT_CODE(vora::kErrorGeneral, db.open(dir.file("missing/dir/test.db")));
    EXPECT_THROW(db.exec("SELECT 1"), vora::exception);
    EXPECT_EQ(db.close(), 0);
}

} // namespace
