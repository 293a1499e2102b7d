// Fuzz target: any text typed into a criteria field, with any text typed into the input box
// of Between, Not Between, In or Not In on another field. SetFilter raises nothing (a refused
// filter is its message), and a typed value is only ever a constant: "=" shows exactly the
// records that hold the typed text, "<>" exactly the others that are not blank.
#include "data_source.h"
#include "dialogs.h"
#include "field.h"
#include "forms.h"
#include "mem_table.h"
#include "sievora.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Opens the criteria table and the criterion records to the fuzz run.
class TFuzzSievora : public TSievora {
  public:
    using TSievora::TSievora;
    TField* CriteriaField(const char* Name) const { return FCriteriaTable->FieldByName(Name); }
    void SetOperator(const char* Name, const std::string& OpText, TQTOpKind OpKind) {
        auto* Record = reinterpret_cast<TSvkData*>(CriteriaField(Name)->Tag());
        Record->OpText = OpText;
        Record->OpKind = OpKind;
    }
};

// Answers at once, and keeps the last message (a refused filter's).
class TSilentDialogs : public TDialogSeam {
  public:
    std::string LastMessage;
    int MessageDlg(const std::string& Msg, TMsgDlgType, const TMsgDlgButtons&, int) override {
        LastMessage = Msg;
        return mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override {
        return false;
    }
    TMenuItem* PopupMenu(TPopupMenu*, int, int) override { return nullptr; }
};

const char* const Names[] = {"O'Brien", "Kauai Dive", "kauai dive", " ", "*", "UPS*",
                             "\xc3\x89mile", "", "a''b", "x') OR ([Id] > '0"};

struct TWorld {
    TSilentDialogs Dialogs;
    TComponent Owner;
    TkbmMemTable* Target = nullptr;
    TDataSource* Source = nullptr;
    TFuzzSievora* Tool = nullptr;
};

TWorld& World() {
    static TWorld* W = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int Argc = 1;
        static char Name[] = "criteria_fuzz";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
        auto* Made = new TWorld;
        SetDialogSeam(&Made->Dialogs);
        Made->Target = new TkbmMemTable(&Made->Owner);
        Made->Target->FieldDefs().Add("Id", ftInteger, 0);
        Made->Target->FieldDefs().Add("Name", ftString, 40);
        Made->Target->FieldDefs().Add("Qty", ftInteger, 0);
        Made->Target->CreateTable();
        Made->Target->Open();
        int Id = 0;
        for (const char* N : Names) {
            Made->Target->Append();
            Made->Target->FieldByName("Id")->SetAsInteger(++Id);
            Made->Target->FieldByName("Name")->SetAsString(N);
            Made->Target->FieldByName("Qty")->SetAsInteger(Id * 10);
            Made->Target->Post();
        }
        Made->Source = new TDataSource(&Made->Owner);
        Made->Source->SetDataSet(Made->Target);
        Made->Tool = new TFuzzSievora(&Made->Owner);
        Made->Tool->SetDataSource(Made->Source);
        Made->Tool->SetCaseSensitive(true);
        Made->Tool->SetAsteriskAsWildCard(false);
        return Made;
    }();
    return *W;
}

[[noreturn]] void Finding(const char* What, const std::string& Value, const std::string& To) {
    std::fprintf(stderr, "criteria fuzz: %s; typed '%s', input box '%s'\n", What, Value.c_str(),
                 To.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    TWorld& W = World();
    // First byte: the Name operator (bit 0) and the Qty operator (bits 1 to 3); the rest is the
    // value typed into Name, then after a NUL byte the input box's text for Qty.
    const bool NotEqual = Data[0] & 1;
    const int QtyOp = (Data[0] >> 1) & 7;
    const std::string Rest(reinterpret_cast<const char*>(Data + 1), Size - 1);
    const size_t Nul = Rest.find('\0');
    const std::string Value = Rest.substr(0, Nul);
    const std::string To = Nul == std::string::npos ? std::string() : Rest.substr(Nul + 1);

    if (!W.Tool->GetCriteria()) {
        Finding("GetCriteria refused", Value, To);
    }
    TField* Name = W.Tool->CriteriaField("Name");
    try {
        Name->SetAsString(Value);
    } catch (const EConvertError&) {
        // Text the field refuses (too long, not UTF-8) never reaches a condition; a control
        // shows the refusal and keeps the text.
        W.Tool->ClearFilter();
        return 0;
    }
    const std::string Typed = Name->AsString(); // as the field keeps it
    W.Tool->SetOperator("Name", NotEqual ? " <> " : " = ", okCompare);
    const char* const QtyCodes[] = {" B", "!B", " I", "!I"};
    if (QtyOp < 4) {
        W.Tool->CriteriaField("Qty")->SetAsString("20");
        W.Tool->SetOperator("Qty", QtyCodes[QtyOp] + To, QtyOp < 2 ? okBetween : okInList);
    }
    bool Applied = false;
    W.Dialogs.LastMessage.clear();
    try {
        Applied = W.Tool->SetFilter();
    } catch (const std::exception& E) {
        Finding(("SetFilter raised: " + std::string(E.what())).c_str(), Value, To);
    }
    if (QtyOp >= 4 && !Applied) {
        // Only the typed value's condition, if any: a value the tool takes for blank builds
        // none, and one it builds must never be refused.
        if (!W.Dialogs.LastMessage.empty()) {
            Finding(("the filter of a typed value was refused: " + W.Dialogs.LastMessage).c_str(),
                    Value, To);
        }
    } else if (QtyOp >= 4) {
        // It means what it says.
        std::vector<bool> Shown(std::size(Names) + 1, false);
        for (W.Target->First(); !W.Target->Eof(); W.Target->Next()) {
            Shown[size_t(W.Target->FieldByName("Id")->AsInteger())] = true;
        }
        for (size_t I = 0; I < std::size(Names); ++I) {
            const std::string Stored = Names[I];
            const bool Expected = NotEqual ? !Stored.empty() && Stored != Typed : Stored == Typed;
            if (Shown[I + 1] != Expected) {
                Finding("the records shown are not those the typed value names", Value, To);
            }
        }
    }
    W.Tool->ClearFilter();
    return 0;
}
