// A query never writes, on either engine and either reading path (the engine's own client
// library, or Qt SQL alone), with or without a transaction open on its connection: texts
// that would write are refused in plain words naming the query, the tables stay as they were,
// and the connection and its open transaction stay usable.
#include "database_aliases.h"
#include "db_query.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The reading path of the alias the queries run on.
enum TPath { tpDirect, tpQtSql };

class QueryReadOnlyTest : public ::testing::TestWithParam<TPath> {
  protected:
    TSampleDbCopy Db;
    std::string Alias = "DBDEMOS";

    void SetUp() override {
        if (GetParam() == tpQtSql) {
            TAliasDef Def = AliasDefinition("DBDEMOS");
            Def.DirectReads = false;
            Alias = "QTREADS";
            DefineAlias(Alias, Def);
        }
        if (TestsOnServer()) {
            // A function that writes: only the server's read-only transaction can stop it.
            SqlExec(Db.Path(), "CREATE FUNCTION wipe_orders() RETURNS bigint LANGUAGE sql AS "
                               "'DELETE FROM \"orders.db\"; SELECT 1::bigint'");
        }
    }
    void TearDown() override {
        if (Alias != "DBDEMOS") {
            RemoveAlias(Alias);
        }
    }

    // Opens a query named Name with Sql; the refusal's message, or empty when it opened.
    std::string Refusal(const std::string& Sql, const std::string& Name = "Sneaky") {
        TQuery Q;
        Q.SetName(Name);
        Q.SetDatabaseName(Alias);
        Q.SetSQL({Sql});
        try {
            Q.Open();
        } catch (const std::exception& E) {
            EXPECT_FALSE(Q.Active());
            return E.what();
        }
        return {};
    }

    // Statements that would write; each must be refused, and why is said.
    std::vector<std::pair<std::string, std::string>> WritingTexts() const {
        std::vector<std::pair<std::string, std::string>> Cases = {
            {"DELETE FROM \"orders.db\" RETURNING OrderNo", "would change the database"},
            {"UPDATE \"orders.db\" SET PO = 'x' RETURNING OrderNo", "would change the database"},
            {"SELECT 1; DELETE FROM \"orders.db\"", "more than one statement"},
            {"SELECT 1; COMMIT; DELETE FROM \"orders.db\"", "more than one statement"},
            {"SELECT OrderNo FROM \"orders.db\";\nINSERT INTO \"orders.db\" (OrderNo) VALUES (1)",
             "more than one statement"},
            {"INSERT INTO \"orders.db\" (OrderNo) SELECT OrderNo + 100000 FROM \"orders.db\" "
             "RETURNING OrderNo",
             "would change the database"},
        };
        if (TestsOnServer()) {
            Cases.push_back({"WITH d AS (DELETE FROM \"orders.db\" RETURNING *) "
                             "SELECT count(*) FROM d",
                             "would change the database"});
            // The parser sees a plain SELECT; the server's read-only transaction refuses it.
            Cases.push_back({"SELECT wipe_orders()", "read-only transaction"});
            Cases.push_back(
                {"SELECT * INTO copied FROM \"orders.db\"", "would change the database"});
        }
        return Cases;
    }
};

} // namespace

TEST_P(QueryReadOnlyTest, TextsThatWouldWriteAreRefusedAndChangeNothing) {
    const auto Before = TableDump(Db.Path(), "orders.db");
    for (const auto& [Sql, Why] : WritingTexts()) {
        const std::string Msg = Refusal(Sql);
        EXPECT_TRUE(Contains(Msg, "Query 'Sneaky' can only read")) << Sql << ": " << Msg;
        EXPECT_TRUE(Contains(Msg, Why)) << Sql << ": " << Msg;
    }
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
    // The connection still reads, and was left writable for the datasets that write.
    EXPECT_TRUE(Refusal("SELECT count(*) FROM \"orders.db\"").empty());
    QSqlQuery Write(AliasConnection(Alias));
    EXPECT_TRUE(Write.exec(QString::fromStdString(
        "UPDATE \"orders.db\" SET " + PerEngine("PO", "\"PO\"") + " = 'after' WHERE " +
        PerEngine("OrderNo", "\"OrderNo\"") + " = (SELECT min(" +
        PerEngine("OrderNo", "\"OrderNo\"") + ") FROM \"orders.db\")")));
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE PO = 'after'"), "1");
}

TEST_P(QueryReadOnlyTest, InsideAnOpenTransactionTheGuardHoldsAndTheTransactionGoesOn) {
    const auto Before = TableDump(Db.Path(), "orders.db");
    QSqlDatabase Connection = AliasConnection(Alias);
    ASSERT_TRUE(Connection.transaction());
    const QString Mark = QString::fromStdString(
        "UPDATE \"employee.db\" SET " + PerEngine("LastName", "\"LastName\"") +
        " = 'Inside' WHERE " + PerEngine("EmpNo", "\"EmpNo\"") + " = (SELECT min(" +
        PerEngine("EmpNo", "\"EmpNo\"") + ") FROM \"employee.db\")");
    QSqlQuery Write(Connection);
    ASSERT_TRUE(Write.exec(Mark));
    for (const auto& [Sql, Why] : WritingTexts()) {
        const std::string Msg = Refusal(Sql);
        EXPECT_TRUE(Contains(Msg, "can only read")) << Sql << ": " << Msg;
        // The transaction is neither ended nor made read-only: the query sees its own change
        // and the transaction can still write.
        TQuery Q;
        Q.SetDatabaseName(Alias);
        Q.SetSQL({"SELECT count(*) AS N FROM \"employee.db\" WHERE LastName = 'Inside'"});
        ASSERT_NO_THROW(Q.Open()) << "after " << Sql;
        EXPECT_EQ(Q.FieldByName("N")->AsString(), "1") << "after " << Sql;
        Q.Close();
        EXPECT_TRUE(Write.exec(Mark))
            << "after " << Sql << ": " << Write.lastError().text().toStdString();
    }
    ASSERT_TRUE(Connection.commit());
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"employee.db\" WHERE LastName = 'Inside'"),
              "1");
}

TEST_P(QueryReadOnlyTest, AQueryWithoutANameIsCalledTheQuery) {
    const std::string Msg = Refusal("DELETE FROM \"orders.db\" RETURNING OrderNo", "");
    EXPECT_TRUE(Contains(Msg, "The query can only read; its SQL statement would change the "
                              "database"))
        << Msg;
}

INSTANTIATE_TEST_SUITE_P(Paths, QueryReadOnlyTest, ::testing::Values(tpDirect, tpQtSql),
                         [](const ::testing::TestParamInfo<TPath>& I) {
                             return std::string(I.param == tpDirect ? "Direct" : "QtSql");
                         });
