// What the engine's own catalog says about the sample database, on the engine under test: the
// tables and views, each column's field type, size, NOT NULL and key, the foreign keys; and
// how a table's fields take it (Required, Size checked when a value is set, currency amounts).
#include "catalog.h"
#include "db_table.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CatalogTest : public ::testing::Test {
  protected:
    TSampleDbCopy Db;
};

const TCatalogColumn* ColumnOf(const TCatalogTable& T, const std::string& Name) {
    for (const TCatalogColumn& C : T.Columns) {
        if (C.Name == Name) {
            return &C;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(CatalogTest, TablesAndViewsByName) {
    SqlExec(Db.Path(), "CREATE VIEW \"late orders\" AS SELECT OrderNo FROM \"orders.db\" "
                       "WHERE ShipDate IS NULL");
    const std::vector<TCatalogObject> Objects = CatalogTables("DBDEMOS");
    std::vector<std::pair<std::string, TCatalogKind>> Seen;
    for (const TCatalogObject& O : Objects) {
        Seen.push_back({O.Name, O.Kind});
    }
    EXPECT_EQ(Seen, (std::vector<std::pair<std::string, TCatalogKind>>{{"customer.db", ckTable},
                                                                       {"employee.db", ckTable},
                                                                       {"late orders", ckView},
                                                                       {"orders.db", ckTable}}));
    const TCatalogTable View = CatalogTable("DBDEMOS", "late orders");
    EXPECT_TRUE(View.Exists);
    EXPECT_EQ(View.Kind, ckView);
    ASSERT_EQ(View.Columns.size(), 1u);
    EXPECT_EQ(View.Columns[0].Name, "OrderNo");
    EXPECT_FALSE(CatalogTable("DBDEMOS", "nosuch.db").Exists);
}

TEST_F(CatalogTest, ColumnsWithTheirTypesSizesNotNullAndKey) {
    const TCatalogTable T = CatalogTable("DBDEMOS", "orders.db");
    ASSERT_TRUE(T.Exists);
    EXPECT_EQ(T.Kind, ckTable);
    EXPECT_EQ(T.KeyColumns(), std::vector<std::string>{"OrderNo"});
    struct TCase {
        const char* Name;
        TFieldType Type;
        uint16_t Size;
        bool NotNull;
    };
    const TCase Cases[] = {
        {"OrderNo", ftFloat, 0, true},        {"CustNo", ftFloat, 0, true},
        {"SaleDate", ftDateTime, 0, false},   {"EmpNo", ftInteger, 0, true},
        {"PO", ftString, 15, false},          {"Terms", ftString, 6, false},
        {"ItemsTotal", ftCurrency, 0, false}, {"TaxRate", ftFloat, 0, false},
    };
    for (const TCase& C : Cases) {
        const TCatalogColumn* Col = ColumnOf(T, C.Name);
        ASSERT_NE(Col, nullptr) << C.Name;
        EXPECT_EQ(FieldTypeName(Col->Type.DataType), std::string(FieldTypeName(C.Type)))
            << C.Name << " declared " << Col->DeclaredType;
        if (C.Type == ftString) {
            EXPECT_EQ(Col->Type.Size, C.Size) << C.Name;
        }
        EXPECT_EQ(Col->NotNull, C.NotNull) << C.Name;
        EXPECT_EQ(Col->KeyPosition, std::string(C.Name) == "OrderNo" ? 1 : 0) << C.Name;
    }
}

TEST_F(CatalogTest, ForeignKeysNameTheirColumnsAndTheReferencedOnes) {
    std::vector<TCatalogForeignKey> Keys = CatalogForeignKeys("DBDEMOS", "orders.db");
    std::sort(Keys.begin(), Keys.end(),
              [](const auto& A, const auto& B) { return A.Columns < B.Columns; });
    ASSERT_EQ(Keys.size(), 2u);
    EXPECT_EQ(Keys[0].Columns, std::vector<std::string>{"CustNo"});
    EXPECT_EQ(Keys[0].ReferencedTable, "customer.db");
    EXPECT_EQ(Keys[0].ReferencedColumns, std::vector<std::string>{"CustNo"});
    EXPECT_EQ(Keys[1].Columns, std::vector<std::string>{"EmpNo"});
    EXPECT_EQ(Keys[1].ReferencedTable, "employee.db");
    EXPECT_EQ(Keys[1].ReferencedColumns, std::vector<std::string>{"EmpNo"});
    EXPECT_TRUE(CatalogForeignKeys("DBDEMOS", "customer.db").empty());
}

// The default fields of a table: NOT NULL columns are Required (refused on Post with the
// platform's message, before the database sees the record), a string column's length is the
// field's Size (refused when set), an amount column is a currency field.
TEST_F(CatalogTest, TableFieldsTakeRequiredSizeAndCurrencyFromTheCatalog) {
    const auto Before = TableDump(Db.Path(), "orders.db");
    TTable T;
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("orders.db");
    T.Open();
    EXPECT_TRUE(T.FieldByName("EmpNo")->Required());
    EXPECT_TRUE(T.FieldByName("CustNo")->Required());
    EXPECT_FALSE(T.FieldByName("PO")->Required());
    EXPECT_EQ(T.FieldByName("PO")->Size(), 15);
    EXPECT_EQ(T.FieldByName("ItemsTotal")->DataType(), ftCurrency);

    T.Edit();
    const std::string OldPo = T.FieldByName("PO")->AsString();
    const std::string Msg =
        MessageOf([&] { T.FieldByName("PO")->SetAsString("PO-1234567890123"); });
    EXPECT_TRUE(Contains(Msg, "too long for field 'PO': at most 15 characters")) << Msg;
    EXPECT_EQ(T.FieldByName("PO")->AsString(), OldPo);
    T.FieldByName("PO")->SetAsString("PO-123456789012"); // exactly 15
    T.Cancel();

    T.Append();
    T.FieldByName("OrderNo")->SetAsFloat(9500);
    T.FieldByName("CustNo")->SetAsString(
        SqlValue(Db.Path(), "SELECT min(CustNo) FROM \"customer.db\""));
    EXPECT_EQ(MessageOf([&] { T.Post(); }), "Field 'EmpNo' must have a value");
    EXPECT_EQ(T.State(), dsInsert);
    T.Cancel();
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
}
