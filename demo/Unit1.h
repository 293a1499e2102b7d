// Unit1: Demo 1, TForm1: one order at a time in edits, two lookup combo boxes and a radio
// group, turned into a criteria surface by its TSievora Svr.
#pragma once

#include "forms.h"

class TLabel;
class TButton;
class TMemo;
class TDBNavigator;
class TDBEdit;
class TDBLookupComboBox;
class TDBRadioGroup;
class TSievora;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);
    // Runs OnDestroy while the form is still whole, before any of its components goes.
    ~TForm1() override;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBEdit* DBEdit1 = nullptr;
    TDBEdit* DBEdit2 = nullptr;
    TDBEdit* DBEdit3 = nullptr;
    TDBEdit* DBEdit4 = nullptr;
    TDBEdit* DBEdit5 = nullptr;
    TDBEdit* DBEdit6 = nullptr;
    TDBEdit* DBEdit7 = nullptr;
    TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    TButton* GetButt = nullptr;
    TButton* SetButt = nullptr;
    TButton* ClearButt = nullptr;
    TMemo* Memo1 = nullptr;
    TDBRadioGroup* DBRadioGroup1 = nullptr;
    TDBLookupComboBox* DBLookupComboBox2 = nullptr;
    TSievora* Svr = nullptr;

    void GetButtClick(TObject* Sender);
    void SetButtClick(TObject* Sender);
    void ClearButtClick(TObject* Sender);
    void FormDestroy(TObject* Sender);
};
