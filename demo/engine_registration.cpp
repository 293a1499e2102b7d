// Registers the engine's datasets with the form-file class registry: TTable (DatabaseName,
// TableName, ReadOnly) and TQuery (DatabaseName, SQL.Strings); Active and the rest come from
// TDataSet. Persistent fields nest inside their dataset's block; the forms library registers
// the field classes.
#include "engine_registration.h"

#include "class_registry.h"
#include "db_query.h"
#include "db_table.h"

#include <string>

namespace {

TPropWriter DatabaseNameProp() {
    return [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        dynamic_cast<TDBDataSet*>(C)->SetDatabaseName(V.AsString());
    };
}

} // namespace

void RegisterEngineClasses() {
    static const bool Done = [] {
        TClassInfo Table;
        Table.ClassName = "TTable";
        Table.ParentClassName = "TDataSet";
        Table.Create = [](TComponent* Owner) -> TComponent* {
            return new TTable(Owner);
        };
        Table.Properties["DatabaseName"] = DatabaseNameProp();
        Table.Properties["TableName"] = StringProp<TTable>(&TTable::SetTableName);
        Table.Properties["ReadOnly"] = BoolProp<TTable>(&TTable::SetReadOnly);
        RegisterClass(Table);

        TClassInfo Query;
        Query.ClassName = "TQuery";
        Query.ParentClassName = "TDataSet";
        Query.Create = [](TComponent* Owner) -> TComponent* {
            return new TQuery(Owner);
        };
        Query.Properties["DatabaseName"] = DatabaseNameProp();
        Query.Properties["SQL.Strings"] = [](TComponent* C, const TPropValue& V,
                                             TReferenceResolver&) {
            dynamic_cast<TQuery*>(C)->SetSQL(V.AsStrings());
        };
        RegisterClass(Query);
        return true;
    }();
    (void)Done;
}
