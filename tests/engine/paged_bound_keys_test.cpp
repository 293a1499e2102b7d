// Pages read by keyset bind the neighbouring page's key in the form the database holds it, and
// the filter's values beside it: keys whose exact form matters (numeric digits, fractions of a
// second, text holding ? and $1, bytes, a caseless collation) walk paged as the database's own
// SELECT orders them, under a filter too, on the engine's own reading and on Qt SQL's. On the
// server the engine's own reading binds through the server's $n marks, never Qt SQL's PREPARE.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct TBoundCase {
    const char* Name;
    std::string KeyType;  // the key column's type on the engine under test
    std::string KeyOfRow; // SQL giving row i's key (i from 1 to Rows)
};

std::vector<TBoundCase> BoundCases() {
    return {
        {"Numeric", PerEngine("NUMERIC", "numeric(30,12)"),
         PerEngine("i / 7.0", "round(i / 7.0 + 1000000000, 12)")},
        {"MicrosecondTimestamp", PerEngine("DATETIME", "timestamp(6)"),
         PerEngine("strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 10:00:00', '+' || (i * 0.001) || "
                   "' seconds')",
                   "timestamp '2024-01-01 10:00:00' + i * interval '1 microsecond'")},
        // Marks in the values bound, and a mark in the quoted name of a column read.
        {"TextWithMarks", "VARCHAR(30)",
         PerEngine("'it''s ?$1 -- ' || substr('000' || i, -3)",
                   "'it''s ?$1 -- ' || lpad(i::text, 3, '0')")},
        {"Bytes", PerEngine("BLOB", "bytea"),
         PerEngine("CAST(char(255, 63, 64 + i) AS BLOB)", "'\\x00ff3f'::bytea || int4send(i)")},
        // Letter case alternating: the collation's order is not the bytes'.
        {"Caseless", PerEngine("VARCHAR(20) COLLATE NOCASE", "varchar(20) COLLATE sievora_ci"),
         PerEngine("(CASE i % 2 WHEN 0 THEN 'k' ELSE 'K' END) || substr('000' || i, -3)",
                   "(CASE i % 2 WHEN 0 THEN 'k' ELSE 'K' END) || lpad(i::text, 3, '0')")},
    };
}

constexpr int Rows = 30;

struct TParam {
    size_t Case;
    bool QtSql; // the alias reads through Qt SQL only
};

class PagedBoundKeys : public ::testing::TestWithParam<TParam> {
  protected:
    TTestDatabase Db{"BOUND", TTestDatabase::tcEmpty};
    TBoundCase Case = BoundCases()[GetParam().Case];
    std::string Alias = GetParam().QtSql ? "BOUND_QT" : "BOUND";

    void SetUp() override {
        if (std::string(Case.Name) == "Caseless" && TestsOnServer()) {
            if (SqlRowsAt(Db.Location(), "SELECT 1 FROM pg_collation WHERE collprovider = 'i'")
                    .empty()) {
                GTEST_SKIP() << "the server has no ICU collations";
            }
            SqlExecAt(Db.Location(), "CREATE COLLATION sievora_ci (provider = icu, locale = "
                                     "'und-u-ks-level2', deterministic = false)");
        }
        SqlExecAt(Db.Location(), "CREATE TABLE \"keyed\" (\"K\" " + Case.KeyType +
                                     " PRIMARY KEY, \"N\" INTEGER, \"note?$1\" VARCHAR(20))");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                      std::to_string(Rows) + ") INSERT INTO \"keyed\" SELECT " + Case.KeyOfRow +
                      ", i, 'n?' || i FROM s");
        if (GetParam().QtSql) {
            TAliasDef Def = AliasDefinition("BOUND");
            Def.DirectReads = false;
            DefineAlias("BOUND_QT", Def);
        }
    }
    void TearDown() override {
        ObserveStatements({});
        if (AliasDefined("BOUND_QT")) {
            RemoveAlias("BOUND_QT");
        }
    }

    std::unique_ptr<TTable> OpenPaged(const std::string& Filter = {}) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(Alias);
        T->SetTableName("keyed");
        T->SetRowReading(rrPaged);
        T->SetPageSize(4);
        T->SetCachedPages(2);
        if (!Filter.empty()) {
            T->SetFilter(Filter);
            T->SetFiltered(true);
        }
        T->Open();
        return T;
    }

    // N and the quoted column of every record, forwards or backwards.
    static std::vector<std::string> Walk(TTable& T, bool Backwards) {
        std::vector<std::string> Seen;
        auto Add = [&](std::vector<std::string>::iterator At) {
            Seen.insert(At, T.FieldByName("N")->AsString() + " " +
                                T.FieldByName("note?$1")->AsString());
        };
        if (Backwards) {
            for (T.Last(); !T.Bof(); T.Prior()) {
                Add(Seen.begin());
            }
        } else {
            for (T.First(); !T.Eof(); T.Next()) {
                Add(Seen.end());
            }
        }
        return Seen;
    }

    // The same from the database's own SELECT, in its order of the key.
    std::vector<std::string> Selected(const std::string& Where = {}) const {
        return SqlColumnAt(Db.Location(), "SELECT CAST(\"N\" AS VARCHAR(10)) || ' ' || "
                                          "\"note?$1\" FROM \"keyed\" " +
                                              Where + " ORDER BY \"K\"");
    }
};

TEST_P(PagedBoundKeys, WalksAsTheDatabaseOrdersItsKeys) {
    const std::vector<std::string> All = Selected();
    ASSERT_EQ(All.size(), size_t(Rows));
    for (bool Backwards : {false, true}) {
        auto T = OpenPaged();
        ASSERT_TRUE(T->Paging());
        EXPECT_EQ(Walk(*T, Backwards), All) << (Backwards ? "backwards" : "forwards");
        EXPECT_EQ(T->RecordCount(), Rows);
    }
}

TEST_P(PagedBoundKeys, AFilteredWalkBindsTheFilterAndTheKeyTogether) {
    // The filter's value comes before the keyset's in the statement: both bound in order.
    const std::vector<std::string> Expected = Selected("WHERE \"N\" >= 7 AND \"N\" <> 12");
    for (bool Backwards : {false, true}) {
        auto T = OpenPaged("[N] >= 7 and [N] <> 12");
        ASSERT_TRUE(T->Paging());
        EXPECT_EQ(Walk(*T, Backwards), Expected) << (Backwards ? "backwards" : "forwards");
    }
}

TEST_P(PagedBoundKeys, AnEditedRecordIsWrittenAndFoundByItsExactKey) {
    auto T = OpenPaged();
    for (T->First(); !T->Eof() && T->FieldByName("N")->AsInteger() != 17; T->Next()) {
    }
    ASSERT_FALSE(T->Eof());
    T->Edit();
    T->FieldByName("note?$1")->SetAsString("edited ?");
    T->Post();
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT \"N\" FROM \"keyed\" WHERE \"note?$1\" = "
                                         "'edited ?'"),
              std::vector<std::string>{"17"});
    EXPECT_EQ(Walk(*T, false), Selected());
}

TEST_P(PagedBoundKeys, OnTheServerPagesAreBoundByTheReadingChosen) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "SQLite binds ? marks itself";
    }
    std::mutex Lock;
    std::vector<std::string> Sent;
    ObserveStatements([&](std::string_view Sql) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Sent.emplace_back(Sql);
    });
    auto T = OpenPaged("[N] >= 3");
    Walk(*T, false);
    T.reset();
    ObserveStatements({});
    // Qt SQL prepares each page's statement by name (PREPARE ... AS, then EXECUTE); the
    // engine's own reading sends it with its values in one go (libpq's Parse and Bind).
    size_t Prepared = 0, Bound = 0;
    for (const std::string& S : Sent) {
        if (S.find("FROM \"keyed\"") == std::string::npos || S.find("$2") == std::string::npos) {
            continue; // not a page read by keyset under the filter
        }
        Prepared += S.find("PREPARE ") != std::string::npos;
        Bound += S.find("\tParse\t") != std::string::npos;
    }
    if (GetParam().QtSql) {
        EXPECT_GT(Prepared, size_t(3));
        EXPECT_EQ(Bound, size_t(0));
    } else {
        EXPECT_GT(Bound, size_t(3));
        EXPECT_EQ(Prepared, size_t(0));
    }
}

std::vector<TParam> Params() {
    std::vector<TParam> P;
    for (size_t C = 0; C < BoundCases().size(); ++C) {
        P.push_back({C, false});
        P.push_back({C, true});
    }
    return P;
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedBoundKeys, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<TParam>& I) {
                             return std::string(BoundCases()[I.param.Case].Name) +
                                    (I.param.QtSql ? "_QtSql" : "_Native");
                         });

} // namespace
