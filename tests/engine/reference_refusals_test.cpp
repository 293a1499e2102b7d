// Refused references between the sample tables, on the engine under test: a customer that
// orders refer to cannot be deleted (nor, on the server, given another number), and an order
// cannot name a customer that does not exist; the message says which of the two happened.
#include "db_table.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

const char* const ReferredTo = "other records refer to it";
const char* const NoMatch = "a value has no match in the table it refers to";
// SQLite's refusal of an update does not say which side of the reference failed.
const char* const EitherWay =
    "a value has no match in the table it refers to, or other records refer to the record";

class ReferenceRefusalTest : public ::testing::Test {
  protected:
    // Opens Table and moves to the record whose Key is Value.
    static void OpenAt(TTable& T, const std::string& Table, const std::string& Key,
                       const std::string& Value) {
        T.SetDatabaseName("DBDEMOS");
        T.SetTableName(Table);
        T.Open();
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName(Key)->AsString() == Value) {
                return;
            }
        }
        FAIL() << "no " << Key << " " << Value << " in " << Table;
    }
    // The refusal's plain words: what follows the database's name, before the engine's text.
    static void ExpectWords(const std::string& Msg, const char* Words) {
        EXPECT_TRUE(Contains(Msg, ": " + std::string(Words) + ": ")) << Msg;
        for (const char* Other : {ReferredTo, NoMatch, EitherWay}) {
            if (std::string(Other) != Words) {
                EXPECT_FALSE(Contains(Msg, ": " + std::string(Other) + ": ")) << Msg;
            }
        }
    }
    std::string Count(const std::string& Sql) { return SqlValue(Db.Path(), Sql); }

    TSampleDbCopy Db;
};

TEST_F(ReferenceRefusalTest, ACustomerWithOrdersIsKeptAndTheMessageSaysOrdersReferToIt) {
    const std::string Customer = SqlColumnAt(Db.Path(), "SELECT min(CustNo) FROM \"orders.db\"")[0];
    const std::string Customers = Count("SELECT count(*) FROM \"customer.db\"");
    {
        TTable T;
        OpenAt(T, "customer.db", "CustNo", Customer);
        ExpectWords(MessageOf([&] { T.Delete(); }), ReferredTo);
        EXPECT_EQ(T.FieldByName("CustNo")->AsString(), Customer);
    }
    {
        TTable T;
        OpenAt(T, "customer.db", "CustNo", Customer);
        T.Edit();
        T.FieldByName("CustNo")->SetAsString("987654");
        ExpectWords(MessageOf([&] { T.Post(); }), TestsOnServer() ? ReferredTo : EitherWay);
        EXPECT_EQ(T.State(), dsEdit);
        T.Cancel();
    }
    EXPECT_EQ(Count("SELECT count(*) FROM \"customer.db\""), Customers);
    EXPECT_EQ(Count("SELECT count(*) FROM \"customer.db\" WHERE CustNo = " + Customer), "1");
}

TEST_F(ReferenceRefusalTest, AnOrderForAnUnknownCustomerIsRefusedAsHavingNoMatch) {
    const std::string Order = SqlColumnAt(Db.Path(), "SELECT min(OrderNo) FROM \"orders.db\"")[0];
    const std::string Employee =
        SqlColumnAt(Db.Path(), "SELECT min(EmpNo) FROM \"employee.db\"")[0];
    const std::string Orders = Count("SELECT count(*) FROM \"orders.db\"");
    {
        TTable T;
        OpenAt(T, "orders.db", "OrderNo", Order);
        T.Append();
        T.FieldByName("OrderNo")->SetAsString("99001");
        T.FieldByName("CustNo")->SetAsString("987654");
        T.FieldByName("EmpNo")->SetAsString(Employee);
        ExpectWords(MessageOf([&] { T.Post(); }), NoMatch);
        EXPECT_EQ(T.State(), dsInsert);
        T.Cancel();
    }
    {
        TTable T;
        OpenAt(T, "orders.db", "OrderNo", Order);
        T.Edit();
        T.FieldByName("CustNo")->SetAsString("987654");
        ExpectWords(MessageOf([&] { T.Post(); }), TestsOnServer() ? NoMatch : EitherWay);
        T.Cancel();
    }
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\""), Orders);
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" WHERE CustNo = 987654"), "0");
}

} // namespace
