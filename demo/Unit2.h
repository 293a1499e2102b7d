// Unit2: the data module TdmDemo, which holds every dataset of the demonstration and a data
// source for each; its components and their settings come from Unit2.dfm alone.
#pragma once

#include "forms.h"

class TTable;
class TQuery;
class TDataSource;
class TField;

class TdmDemo : public TDataModule {
public:
    // Loads Unit2.dfm; the tables and the query open while it is read (they store Active True).
    // Raises when the alias, a table or a persistent field cannot be had.
    explicit TdmDemo(TComponent* AOwner);

    TTable* CustTable = nullptr;
    TDataSource* dsCustomer = nullptr;
    TTable* OrderTable = nullptr;
    TField* OrderTableOrderNo = nullptr;
    TField* OrderTableCustNo = nullptr;
    TField* OrderTableSaleDate = nullptr;
    TField* OrderTableShipDate = nullptr;
    TField* OrderTableEmpNo = nullptr;
    TField* OrderTablePO = nullptr;
    TField* OrderTableTerms = nullptr;
    TField* OrderTablePaymentMethod = nullptr;
    TField* OrderTableItemsTotal = nullptr;
    TField* OrderTableTaxRate = nullptr;
    TField* OrderTableShipVIA = nullptr;
    TField* OrderTableEmployee = nullptr;
    TDataSource* dsOrder = nullptr;
    TTable* EmpTable = nullptr;
    TDataSource* dsEmp = nullptr;
    TQuery* OrderQry = nullptr;
    TDataSource* dsOrderQry = nullptr;
};

extern TdmDemo* dmDemo;
