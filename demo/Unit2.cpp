// Unit2: the data module. It has no code of its own beyond reading its form file.
#include "Unit2.h"

#include "data_source.h"
#include "db_query.h"
#include "db_table.h"
#include "demo_support.h"
#include "field.h"

// Builds the data module from its form file and then fills the typed pointers by component name.
// This global stays null until RunDemo has created the module, and RunDemo sets it back to null
// when start-up fails or its own application object is freed.
TdmDemo* dmDemo = nullptr;

TdmDemo::TdmDemo(TComponent* AOwner) : TDataModule(AOwner) {
    // Registration must come first, because the load creates components from class names.
    RegisterDemoClasses();
    LoadFromFormFile(DemoFormFile("Unit2.dfm"));
    // The pointers are still null while the file loads, so nothing that runs during the load can
    // rely on them.
    CustTable = DemoComponent<TTable>(this, "CustTable");
    dsCustomer = DemoComponent<TDataSource>(this, "dsCustomer");
    OrderTable = DemoComponent<TTable>(this, "OrderTable");
    // The header holds these as TField, but each is looked up by its concrete class, so a form
    // file that stores another field type raises here.
    OrderTableOrderNo = DemoComponent<TFloatField>(this, "OrderTableOrderNo");
    OrderTableCustNo = DemoComponent<TFloatField>(this, "OrderTableCustNo");
    OrderTableSaleDate = DemoComponent<TDateTimeField>(this, "OrderTableSaleDate");
    OrderTableShipDate = DemoComponent<TDateTimeField>(this, "OrderTableShipDate");
    OrderTableEmpNo = DemoComponent<TIntegerField>(this, "OrderTableEmpNo");
    OrderTablePO = DemoComponent<TStringField>(this, "OrderTablePO");
    OrderTableTerms = DemoComponent<TStringField>(this, "OrderTableTerms");
    OrderTablePaymentMethod = DemoComponent<TStringField>(this, "OrderTablePaymentMethod");
    OrderTableItemsTotal = DemoComponent<TCurrencyField>(this, "OrderTableItemsTotal");
    OrderTableTaxRate = DemoComponent<TFloatField>(this, "OrderTableTaxRate");
    OrderTableShipVIA = DemoComponent<TStringField>(this, "OrderTableShipVIA");
    OrderTableEmployee = DemoComponent<TStringField>(this, "OrderTableEmployee");
    dsOrder = DemoComponent<TDataSource>(this, "dsOrder");
    EmpTable = DemoComponent<TTable>(this, "EmpTable");
    dsEmp = DemoComponent<TDataSource>(this, "dsEmp");
    OrderQry = DemoComponent<TQuery>(this, "OrderQry");
    dsOrderQry = DemoComponent<TDataSource>(this, "dsOrderQry");
}
