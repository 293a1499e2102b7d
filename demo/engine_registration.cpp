// Registers the engine's datasets with the form-file class registry: TTable (DatabaseName,
// TableName, ReadOnly, Active, nested persistent fields) and TQuery (DatabaseName,
// SQL.Strings, Active). Persistent fields nest inside their dataset's block.
#include "engine_registration.h"

#include "class_registry.h"
#include "db_query.h"
#include "db_table.h"

#include <string>

namespace {

// Active waits for Loaded when the dataset is being read from a form file, so that its
// persistent fields and lookup datasets, which come later in the file, are in place.
TPropWriter ActiveProp() {
    return [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        dynamic_cast<TDataSet*>(C)->SetActive(V.AsBool());
    };
}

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
        Table.Create = [](TComponent* Owner) -> TComponent* { return new TTable(Owner); };
        Table.Properties["DatabaseName"] = DatabaseNameProp();
        Table.Properties["TableName"] = StringProp<TTable>(&TTable::SetTableName);
        Table.Properties["ReadOnly"] = BoolProp<TTable>(&TTable::SetReadOnly);
        Table.Properties["Active"] = ActiveProp();
        RegisterClass(Table);

        TClassInfo Query;
        Query.ClassName = "TQuery";
        Query.Create = [](TComponent* Owner) -> TComponent* { return new TQuery(Owner); };
        Query.Properties["DatabaseName"] = DatabaseNameProp();
        Query.Properties["SQL.Strings"] = [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
            dynamic_cast<TQuery*>(C)->SetSQL(V.AsStrings());
        };
        Query.Properties["Active"] = ActiveProp();
        RegisterClass(Query);
        return true;
    }();
    (void)Done;
}
