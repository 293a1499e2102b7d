// Registers the engine's datasets with the form-file class registry: TTable (DatabaseName,
// TableName, ReadOnly, Active) and TQuery (DatabaseName, SQL.Strings, Active). Persistent
// fields nest inside their dataset's block; the forms library registers the field classes.
#include "engine_registration.h"

#include "class_registry.h"
#include "db_query.h"
#include "db_table.h"

#include <string>

namespace {

// A dataset read from a form file opens in Loaded, once the whole file has been read: its
// persistent fields and its lookup datasets, which come later in the file, are then in place.
template <class TBase> class TStreamedDataSet : public TBase {
public:
    using TBase::TBase;
    void SetStreamedActive(bool Value) { FStreamedActive = Value; }
    void Loaded() override {
        TBase::Loaded();
        if (FStreamedActive) {
            FStreamedActive = false;
            this->SetActive(true);
        }
    }

private:
    bool FStreamedActive = false;
};

template <class TBase> TPropWriter ActiveProp() {
    return [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        auto* Streamed = dynamic_cast<TStreamedDataSet<TBase>*>(C);
        if (Streamed && C->Loading()) {
            Streamed->SetStreamedActive(V.AsBool());
            return;
        }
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
        Table.ParentClassName = "TDataSet";
        Table.Create = [](TComponent* Owner) -> TComponent* {
            return new TStreamedDataSet<TTable>(Owner);
        };
        Table.Properties["DatabaseName"] = DatabaseNameProp();
        Table.Properties["TableName"] = StringProp<TTable>(&TTable::SetTableName);
        Table.Properties["ReadOnly"] = BoolProp<TTable>(&TTable::SetReadOnly);
        Table.Properties["Active"] = ActiveProp<TTable>();
        RegisterClass(Table);

        TClassInfo Query;
        Query.ClassName = "TQuery";
        Query.ParentClassName = "TDataSet";
        Query.Create = [](TComponent* Owner) -> TComponent* {
            return new TStreamedDataSet<TQuery>(Owner);
        };
        Query.Properties["DatabaseName"] = DatabaseNameProp();
        Query.Properties["SQL.Strings"] = [](TComponent* C, const TPropValue& V,
                                             TReferenceResolver&) {
            dynamic_cast<TQuery*>(C)->SetSQL(V.AsStrings());
        };
        Query.Properties["Active"] = ActiveProp<TQuery>();
        RegisterClass(Query);
        return true;
    }();
    (void)Done;
}
