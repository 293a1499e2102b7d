// Shared pieces of the criteria tool's tests: a probe that opens TSievora's inner operations,
// a dialog seam answered from a script, and in-memory tables filled from rows of text.
#pragma once

#include "sievora.h"

#include "data_source.h"
#include "dialogs.h"
#include "field.h"
#include "mem_table.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// TSievora with its inner operations and fields reachable from a test.
class TSievoraProbe : public TSievora {
  public:
    using TSievora::BuildFieldCondition;
    using TSievora::ExpandInList;
    using TSievora::FActiveSource;
    using TSievora::FApplied;
    using TSievora::FCriteriaTable;
    using TSievora::FLineLabel;
    using TSievora::FLineText;
    using TSievora::FRelOpItems;
    using TSievora::FRelOpMenu;
    using TSievora::FSavedFilter;
    using TSievora::FSavedKeyDown;
    using TSievora::FSourceKind;
    using TSievora::FTargetDataSet;
    using TSievora::SetRelOp;
    using TSievora::TSievora;

    // The criterion record of the criteria field named Name (null when there is none).
    TSvkData* Criterion(const std::string& Name) const;
    // Sets the operator of the criteria field Name directly.
    void SetOperator(const std::string& Name, const std::string& OpText, TQTOpKind OpKind);
};

// Answers message boxes, input boxes and popup menus from a script and records what was shown.
class TScriptedDialogs : public TDialogSeam {
  public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;

    struct TMessage {
        std::string Msg;
        TMsgDlgType DlgType;
        TMsgDlgButtons Buttons;
        int HelpCtx;
    };
    struct TInputAsked {
        std::string Caption;
        std::string Prompt;
        std::string Default;
    };
    struct TInputAnswer {
        bool Ok;
        std::string Text;
    };
    struct TPopupShown {
        TPopupMenu* Menu;
        int X;
        int Y;
    };

    std::vector<TMessage> Messages;
    std::vector<TInputAsked> Inputs;
    std::deque<TInputAnswer> InputAnswers; // empty: the box is cancelled
    std::vector<TPopupShown> Popups;
    // Chooses the item of a shown popup menu; empty: the menu is closed without a choice.
    std::function<TMenuItem*(TPopupMenu*)> PopupChoice;
    // Runs while a message box is shown (to look at the state at that moment).
    std::function<void()> OnMessage;

    std::vector<std::string> MessageTexts() const;

    int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
                   int HelpCtx) override;
    bool InputQuery(const std::string& Caption, const std::string& Prompt,
                    std::string& Value) override;
    TMenuItem* PopupMenu(TPopupMenu* Menu, int X, int Y) override;

  private:
    TDialogSeam* FPrevious;
};

struct TFieldSpec {
    std::string Name;
    TFieldType Type;
    uint16_t Size = 0;
};

// A closed in-memory table with these fields, owned by Owner.
TkbmMemTable* MakeTable(TComponent* Owner, const std::vector<TFieldSpec>& Fields,
                        const std::string& Name = "");
// Opens Table and appends Rows, each value given as text in field order ("" leaves it blank).
void FillTable(TkbmMemTable* Table, const std::vector<std::vector<std::string>>& Rows);
// The values of field Name in every visible record, in record order.
std::vector<std::string> ColumnValues(TDataSet* DataSet, const std::string& Name);

// Makes sure a QApplication exists (for menus, forms and controls).
void EnsureQtApplication();

class TDataSource;

// A small order book: employees, and orders with a lookup field Employee (key EmpNo) shown as
// the employee's LastName, a memo field and a data source on the orders.
struct TOrderBook {
    explicit TOrderBook(TComponent* Owner);
    TkbmMemTable* Employees;
    TkbmMemTable* Orders;
    TDataSource* Source;
    // OrderNo of every visible order, in record order.
    std::vector<std::string> OrderNos() const { return ColumnValues(Orders, "OrderNo"); }
};
