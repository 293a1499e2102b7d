// Unit3: Demo 2, TForm3: a grid of orders with eight columns, the three buttons, and a list
// box showing the criteria that the last Execute used.
#pragma once

#include "forms.h"

class TLabel;
class TButton;
class TMemo;
class TListBox;
class TDBNavigator;
class TDBGrid;
class TSievora;

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* AOwner);
    // Runs OnDestroy while the form is still whole, before any of its components goes.
    ~TForm3() override;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TButton* GetButt = nullptr;
    TButton* SetButt = nullptr;
    TButton* ClearButt = nullptr;
    TListBox* ListBox1 = nullptr;
    TMemo* Memo1 = nullptr;
    TSievora* svr = nullptr;

    void GetButtClick(TObject* Sender);
    // Applies the filter, then shows the criteria list in the list box whatever the outcome.
    void SetButtClick(TObject* Sender);
    void ClearButtClick(TObject* Sender);
    void FormDestroy(TObject* Sender);
};
