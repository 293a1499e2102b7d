// Finds orders by typing a criterion into the criteria row, as a form's edit would.
#include "field.h"
#include "forms.h"
#include "mem_table.h"
#include "sievora.h"

#include <QApplication>

#include <cstdio>

// Builds a three-row order table in memory, puts a data source and a TSievora on it, switches to
// criteria entry, types a criterion, filters and prints the orders that remain. The objects made
// with new are given Form as their owner. When GetCriteria or SetFilter returns false, the program
// ends with exit code 1.
int main(int argc, char** argv) {
    QApplication App(argc, argv);
    TApplication Program;
    Program.Initialize();
    TForm Form(nullptr);
    auto* Orders = new TkbmMemTable(&Form);
    Orders->FieldDefs().Add("OrderNo", ftInteger);
    Orders->FieldDefs().Add("ShipVIA", ftString, 7);
    Orders->CreateTable();
    Orders->Open();
    for (const auto& [No, Via] : {std::pair{1001, "UPS"}, {1002, "DHL"}, {1003, "UPS"}}) {
        Orders->Append();
        Orders->FieldByName("OrderNo")->SetAsInteger(No);
        Orders->FieldByName("ShipVIA")->SetAsString(Via);
        Orders->Post();
    }
    auto* Source = new TDataSource(&Form);
    Source->SetDataSet(Orders);
    auto* Svr = new TSievora(&Form);
    Svr->SetDataSource(Source);
    if (!Svr->GetCriteria()) {
        return 1;
    }
    // Typed through the source's dataset, between GetCriteria and SetFilter. Rows 1001 and 1003
    // carry UPS.
    Source->DataSet()->FieldByName("ShipVIA")->SetAsString("UPS");
    if (!Svr->SetFilter()) {
        return 1;
    }
    std::printf("%d of 3 orders:", Orders->RecordCount());
    for (Orders->First(); !Orders->Eof(); Orders->Next()) {
        std::printf(" %s", Orders->FieldByName("OrderNo")->AsString().c_str());
    }
    std::printf("\n");
    return 0;
}
