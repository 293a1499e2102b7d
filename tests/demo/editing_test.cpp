// Changing the orders through the demonstrations as a user does, on the engine under test: a
// value typed into Demo 1's edit and posted with the navigator, a new order inserted and then
// deleted, a post over a change that another user made since it was read, and a grid cell of
// Demo 2 edited in place; each checked against the database itself.
#include "demo_fixture.h"

#include "db_controls.h"
#include "db_grid.h"
#include "std_controls.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

using TStrings = std::vector<std::string>;

// Each test opens a demonstration through RunDemo, works its controls with key presses and
// navigator buttons, and then reads the tables with separate SQL, so that what the form shows and
// what is stored are checked apart. Dialogs collects the messages that come up, and the answer to
// an expected one is queued before the press that raises it.
class Editing : public TDemoFixture {
  protected:
    // Column and OrderNo go into the SQL as they stand, so OrderNo must be numeric text. A missing
    // order gives "(no order)", which lets a test check for absence by comparing.
    std::string OrderValue(const std::string& Column, const std::string& OrderNo) {
        const TStrings V =
            SqlColumn("SELECT " + Column + " FROM \"orders.db\" WHERE OrderNo = " + OrderNo);
        return V.empty() ? "(no order)" : V[0];
    }
    // The table must hold at least one order, because the first element is taken unchecked.
    std::string FirstOrder() {
        return SqlColumn("SELECT OrderNo FROM \"orders.db\" ORDER BY OrderNo LIMIT 1")[0];
    }
};

TEST_F(Editing, Demo1PostsATypedValueAndInsertsAndDeletesAnOrder) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        const std::string First = FirstOrder();
        // What follows relies on the form opening on the lowest order number. A mismatch leaves
        // the lambda before anything is typed into another order.
        ASSERT_EQ(F->DBEdit1->Text(), First);
        Retype(F->DBEdit6, "COD");
        Press(F->DBNavigator1, nbPost);
        // The text after << is evaluated only when the check fails, which means that there is a
        // message, so Messages[0] exists whenever it is read.
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
        EXPECT_EQ(OrderValue("Terms", First), "COD");
        EXPECT_EQ(F->DBEdit6->Text(), "COD");

        // Numbers already in the tables are used because an order for an unknown customer is
        // refused.
        const std::string Customer = SqlColumn("SELECT min(CustNo) FROM \"customer.db\"")[0];
        const std::string Employee = SqlColumn("SELECT min(EmpNo) FROM \"employee.db\"")[0];
        Press(F->DBNavigator1, nbInsert);
        TypeInto(F->DBEdit1, "9001");
        TypeInto(F->DBEdit2, Customer);
        // A leap day, valid in 2024, shows that the text is handled as a real date all the way to
        // the table and back.
        TypeInto(F->DBEdit3, "2024-02-29");
        TypeInto(F->DBEdit5, Employee);
        TypeInto(F->DBEdit7, "Cash");
        Press(F->DBNavigator1, nbPost);
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
        EXPECT_EQ(SqlCount("SELECT count(*) FROM \"orders.db\""), TotalOrders + 1);
        EXPECT_EQ(OrderValue("PaymentMethod", "9001"), "Cash");
        EXPECT_EQ(OrderValue("CustNo", "9001"), Customer);
        // The first ten characters are the date, so a time stored after it makes no difference.
        EXPECT_EQ(OrderValue("SaleDate", "9001").substr(0, 10), "2024-02-29");
        EXPECT_EQ(F->DBEdit3->Text(), "2024-02-29");
        // The lookups show the new order's customer and employee.
        EXPECT_EQ(F->DBLookupComboBox1->Text(),
                  SqlColumn("SELECT Company FROM \"customer.db\" WHERE CustNo = " + Customer)[0]);
        EXPECT_EQ(F->DBLookupComboBox2->Text(),
                  SqlColumn("SELECT FirstName FROM \"employee.db\" WHERE EmpNo = " + Employee)[0]);

        Dialogs->QueueMessageAnswer(mrOk); // "Delete record?"
        Press(F->DBNavigator1, nbDelete);
        // Neither post left a message, so the confirmation must be the only one.
        ASSERT_EQ(Dialogs->Messages.size(), 1u);
        EXPECT_EQ(Dialogs->Messages[0].Msg, "Delete record?");
        EXPECT_EQ(SqlCount("SELECT count(*) FROM \"orders.db\""), TotalOrders);
        // The count alone would also be right if some other order had been deleted.
        EXPECT_EQ(OrderValue("OrderNo", "9001"), "(no order)");
    });
}

TEST_F(Editing, Demo1PostOverAnotherUsersChangeIsRefusedAndKeepsWhatWasTyped) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        const std::string First = FirstOrder();
        // The text is typed but not yet posted, so the update below reaches the database while the
        // form still holds the older values.
        Retype(F->DBEdit6, "COD");
        // Another user changes the same order's terms in the meantime.
        SqlExec("UPDATE \"orders.db\" SET Terms = 'Net 30' WHERE OrderNo = " + First);
        Dialogs->QueueMessageAnswer(mrOk);
        Press(F->DBNavigator1, nbPost);
        ASSERT_EQ(Dialogs->Messages.size(), 1u);
        EXPECT_NE(Dialogs->Messages[0].Msg.find("The record was changed by another user"),
                  std::string::npos)
            << Dialogs->Messages[0].Msg;
        // The refused post must neither overwrite the other user's value nor lose the typed one.
        EXPECT_EQ(OrderValue("Terms", First), "Net 30");
        EXPECT_EQ(F->DBEdit6->Text(), "COD");
        // Cancel and Refresh show the other user's value.
        Press(F->DBNavigator1, nbCancel);
        // Cancel goes first, so no typed text is pending when the rows are read again.
        Press(F->DBNavigator1, nbRefresh);
        EXPECT_EQ(F->DBEdit1->Text(), First);
        EXPECT_EQ(F->DBEdit6->Text(), "Net 30");
    });
}

TEST_F(Editing, Demo2PostsACellEditedInTheGrid) {
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        const std::string First = FirstOrder();
        Focus(F->DBGrid1);
        F->DBGrid1->SetSelectedIndex(ColumnOf(F->DBGrid1, "PaymentMethod"));
        // F2 opens the cell's editor, which takes the focus; the focus widget is therefore asked
        // for again with each key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // Selecting the old text makes "Cash" replace it instead of being added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "Cash");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Press(F->DBNavigator1, nbPost);
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
        EXPECT_EQ(OrderValue("PaymentMethod", First), "Cash");
    });
}

// A new order that the database refuses is reported in plain words, on either engine, and
// stays on screen as typed.
TEST_F(Editing, Demo1RefusedNewOrdersSayWhy) {
    struct TCase {
        // More than a label: the loop compares it with "no customer" to decide whether the
        // customer is typed.
        const char* Name;
        const char* OrderNo;
        const char* CustNo;
        const char* EmpNo;
        const char* Words; // in the message
    };
    // The cases rely on 9002 and 9003 being unused order numbers and on there being no customer 1.
    const TCase Cases[] = {
        {"key taken", "", "", "", "another record has the same key"},
        {"no customer", "9002", "", "", "must have a value"},
        {"unknown customer", "9003", "1", "", "has no match in the table it refers to"},
    };
    const std::string Taken = FirstOrder();
    const std::string Customer = SqlColumn("SELECT min(CustNo) FROM \"customer.db\"")[0];
    const std::string Employee = SqlColumn("SELECT min(EmpNo) FROM \"employee.db\"")[0];
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
            // A number left empty in the case is replaced by one read from the database, here and
            // for the customer and employee below.
            const std::string OrderNo = *C.OrderNo ? C.OrderNo : Taken;
            Press(F->DBNavigator1, nbInsert);
            TypeInto(F->DBEdit1, OrderNo);
            if (std::string(C.Name) != "no customer") {
                TypeInto(F->DBEdit2, *C.CustNo ? C.CustNo : Customer);
            }
            TypeInto(F->DBEdit5, *C.EmpNo ? C.EmpNo : Employee);
            Dialogs->QueueMessageAnswer(mrOk);
            Press(F->DBNavigator1, nbPost);
            ASSERT_EQ(Dialogs->Messages.size(), 1u);
            const std::string& Msg = Dialogs->Messages[0].Msg;
            EXPECT_NE(Msg.find(C.Words), std::string::npos) << Msg;
            EXPECT_EQ(F->DBEdit1->Text(), OrderNo);
            EXPECT_EQ(SqlCount("SELECT count(*) FROM \"orders.db\""), TotalOrders);
            // Msg refers into this list and must not be used after this. Emptying it lets the next
            // case expect exactly one message again.
            Dialogs->Messages.clear();
            // The refused order is still being inserted, so it is given up before the form closes.
            Press(F->DBNavigator1, nbCancel);
        });
    }
}

// Choosing another customer and employee in Demo 1's lookup combo boxes changes the order's
// keys, and the post writes them.
TEST_F(Editing, Demo1LookupChoicesArePosted) {
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        const std::string First = FirstOrder();
        const std::string CustBefore = OrderValue("CustNo", First);
        const std::string EmpBefore = OrderValue("EmpNo", First);
        for (TDBLookupComboBox* Combo : {F->DBLookupComboBox1, F->DBLookupComboBox2}) {
            Focus(Combo);
            // Down picks the next entry, so the first order's customer and employee must not be
            // the last in their lists.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
        const std::string Company = F->DBLookupComboBox1->Text();
        const std::string FirstName = F->DBLookupComboBox2->Text();
        Press(F->DBNavigator1, nbPost);
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
        const std::string CustNo = OrderValue("CustNo", First);
        const std::string EmpNo = OrderValue("EmpNo", First);
        // Without these two checks a key press that chose nothing would pass, since all the values
        // compared below would still agree.
        EXPECT_NE(CustNo, CustBefore);
        EXPECT_NE(EmpNo, EmpBefore);
        EXPECT_EQ(F->DBEdit2->Text(), CustNo);
        EXPECT_EQ(F->DBEdit5->Text(), EmpNo);
        EXPECT_EQ(SqlColumn("SELECT Company FROM \"customer.db\" WHERE CustNo = " + CustNo)[0],
                  Company);
        EXPECT_EQ(SqlColumn("SELECT FirstName FROM \"employee.db\" WHERE EmpNo = " + EmpNo)[0],
                  FirstName);
    });
}

} // namespace
