// A TTable of a form file takes how it reads its rows from the file: RowReading and the paging
// settings, and refuses a value that names no way of reading.
#include "class_registry.h"
#include "db_table.h"
#include "engine_registration.h"
#include "form_reader.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(TableReadingProperties, FormFileSetsRowReadingAndThePagingSettings) {
    TTestApplication App;
    RegisterEngineClasses();
    auto* Module = new TDataModule(App.Get());
    ReadFormText(Module, R"(object dmBig: TDataModule
  object Big: TTable
    DatabaseName = 'DBDEMOS'
    TableName = 'orders.db'
    RowReading = rrAutomatic
    PagingThreshold = 5000
    PageSize = 50
    CachedPages = 4
  end
end
)",
                 "big.dfm");
    auto* Big = Module->FindChild<TTable>("Big");
    ASSERT_NE(Big, nullptr);
    EXPECT_EQ(Big->RowReading(), rrAutomatic);
    EXPECT_EQ(Big->PagingThreshold(), 5000u);
    EXPECT_EQ(Big->PageSize(), 50u);
    EXPECT_EQ(Big->CachedPages(), 4u);

    auto* Other = new TDataModule(App.Get());
    EXPECT_THROW(ReadFormText(Other, R"(object dmOther: TDataModule
  object Big2: TTable
    RowReading = rrSometimes
  end
end
)",
                              "other.dfm"),
                 std::exception);
}

} // namespace
