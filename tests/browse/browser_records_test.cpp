// The browser's record commands in a real window over a database the test writes on the engine
// under test: the position shown and Go to Record, the selected cells copied as tab-separated
// text, and the found records exported to CSV (read back by an RFC 4180 reader and compared with
// the engine's rows), cancelled from the progress window.
#include "browse_engine_db.h"
#include "browser_window.h"
#include "csv_reader.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "long_operation.h"
#include "long_operation_feedback.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QProgressDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

namespace {

using TRows = std::vector<std::vector<std::string>>;
std::unique_ptr<TBrowseEngineDb> Db;
constexpr int ItemCount = 30000;

// Rows of Sql as the engine gives them, NULL as "".
TRows EngineRows(const std::string& Sql) {
    TRows Rows = Db->Rows(Sql);
    for (auto& Row : Rows) {
        for (std::string& V : Row) {
            V = V == "NULL" ? "" : V;
        }
    }
    return Rows;
}

class BrowserRecords : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("records");
        Db->Exec("BEGIN; CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT, amount REAL);"
                 "INSERT INTO items SELECT i, CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN "
                 "'plain ' || i WHEN 2 THEN 'comma, ' || i WHEN 3 THEN 'say \"' || i || "
                 "'\"' WHEN 4 THEN 'two' || " +
                 PerEngine("char", "chr") +
                 "(10) || 'lines' ELSE 'Ελλάδα	日本 ' || i END, CASE WHEN i % 7 = 0 THEN NULL "
                 "ELSE (i % 100) * 0.5 END FROM " +
                 NumbersUpTo(ItemCount) + "; COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        DefineBrowseAlias("ITEMS", Db->Location());
        ShowBrowser("ITEMS", "items");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("ITEMS");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    QPoint CellCentre(int Row, int Col) const {
        return View()->visualRect(View()->model()->index(Row, Col)).center();
    }
};

TEST_F(BrowserRecords, ThePositionIsShownAndGoToRecordMovesThere) {
    EXPECT_EQ(Form->PositionText(), "Record 1 of 30,000");
    Dialogs.QueueInputOk("12,345");
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Form->Grid()->Row(), 12344);
    EXPECT_EQ(Form->PositionText(), "Record 12,345 of 30,000");
    Dialogs.QueueInputOk("999999"); // past the end: the last record
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Form->PositionText(), "Record 30,000 of 30,000");
    Dialogs.QueueInputOk("twelve");
    Press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Form->PositionText(), "Record 30,000 of 30,000");
}

TEST_F(BrowserRecords, SelectedCellsAreCopiedAsTabSeparatedText) {
    // Rows 2 to 6 (ids 2..6), columns label and amount: a click, then a click with Shift.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(5, 2));
    Press(Qt::Key_C, Qt::ControlModifier);
    std::string Expected;
    for (const auto& Row :
         EngineRows("SELECT label, amount FROM items WHERE id BETWEEN 2 AND 6 ORDER BY id")) {
        std::string Label = Row[0];
        if (Label.find_first_of("\t\n\"") != std::string::npos) {
            std::string Q = "\"";
            for (char C : Label) {
                Q += C == '"' ? std::string("\"\"") : std::string(1, C);
            }
            Label = Q + "\"";
        }
        // The grid shows numbers in their shortest form.
        std::string Amount = Row[1];
        if (Amount.size() > 2 && Amount.substr(Amount.size() - 2) == ".0") {
            Amount.resize(Amount.size() - 2);
        }
        Expected += Label + "\t" + Amount + "\n";
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Expected);
}

TEST_F(BrowserRecords, FoundRecordsAreExportedAsCsvAndACancelledExportLeavesNoFile) {
    Press(Qt::Key_F7);
    TypeInto("amount", ">=20");
    Press(Qt::Key_F8);
    const std::string Path = Db->Dir() + "/found.csv";
    Dialogs.QueueInputOk(Path);
    Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    bool AllCrLf = false;
    const TRows Read = ReadCsvFile(Path, AllCrLf);
    EXPECT_TRUE(AllCrLf);
    TRows Expected{{"id", "label", "amount"}};
    for (auto& Row :
         EngineRows("SELECT id, label, amount FROM items WHERE amount >= 20 ORDER BY id")) {
        if (Row[2].size() > 2 && Row[2].substr(Row[2].size() - 2) == ".0") {
            Row[2].resize(Row[2].size() - 2);
        }
        Expected.push_back(Row);
    }
    ASSERT_EQ(Read.size(), Expected.size());
    EXPECT_EQ(Read, Expected);
    EXPECT_NE(Form->StatusLine().find("Exported " + GroupedCount(int64_t(Expected.size()) - 1)),
              std::string::npos);

    // Cancel in the progress window (shown at once here) stops the export and keeps no file.
    TLongOperationFeedback AtOnce(0);
    TLongOperationObserver* Before = SetLongOperationObserver(&AtOnce);
    Press(Qt::Key_F9);
    const std::string Cancelled = Db->Dir() + "/cancelled.csv";
    Dialogs.QueueInputOk(Cancelled);
    bool Clicked = false;
    QTimer::singleShot(0, [&] {
        if (auto* Window = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            Window->cancel();
            Clicked = true;
        }
    });
    Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    SetLongOperationObserver(Before);
    EXPECT_TRUE(Clicked);
    EXPECT_FALSE(std::filesystem::exists(Cancelled));
    ASSERT_FALSE(Dialogs.Messages.empty());
    EXPECT_NE(Dialogs.Messages.back().Msg.find("cancelled"), std::string::npos);
}

} // namespace
