// Unit4: Demo 3, TForm4: a grid over the read-only result of the orders-and-employees query,
// with buttons named after the criteria tool's three operations.
#pragma once

#include "forms.h"

class TButton;
class TDBNavigator;
class TDBGrid;
class TSievora;

class TForm4 : public TForm {
public:
    explicit TForm4(TComponent* AOwner);
    // Runs OnDestroy while the form is still whole, before any of its components goes.
    ~TForm4() override;

    TDBNavigator* DBNavigator1 = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TSievora* q = nullptr;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void FormDestroy(TObject* Sender);
};
