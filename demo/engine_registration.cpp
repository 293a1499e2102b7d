// Registers the engine's datasets with the form-file class registry: TTable (DatabaseName,
// TableName, ReadOnly, RowReading, PagingThreshold, PageSize, CachedPages) and TQuery
// (DatabaseName, SQL.Strings); Active and the rest come from TDataSet. Persistent fields nest
// inside their dataset's block; the forms library registers the field classes.
#include "engine_registration.h"

#include "class_registry.h"
#include "db_query.h"
#include "db_table.h"

#include <string>

namespace {

// Supplies the functions that carry stored settings from a form file into new datasets. Small
// factories return property writers, and RegisterEngineClasses files them under their property
// names in one class record for TTable and one for TQuery. The reader can then create a dataset by
// class name and pass each stored value to its writer.
TPropWriter DatabaseNameProp() {
    return [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        // The cast result is used unchecked, so this writer belongs only in records of classes
        // derived from TDBDataSet.
        dynamic_cast<TDBDataSet*>(C)->SetDatabaseName(V.AsString());
    };
}

// RowReading = rrWhole | rrPaged | rrAutomatic.
TPropWriter RowReadingProp() {
    return [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        // The comparison is exact, including case: "rrwhole" raises with its line number.
        const std::string& Name = V.AsIdent();
        const TRowReading R = Name == "rrPaged"       ? rrPaged
                              : Name == "rrAutomatic" ? rrAutomatic
                              : Name == "rrWhole"
                                  ? rrWhole
                                  : throw EFormFileError("line " + std::to_string(V.Line) +
                                                         ": RowReading is rrWhole, rrPaged or "
                                                         "rrAutomatic, not " +
                                                         Name);
        dynamic_cast<TDBDataSet*>(C)->SetRowReading(R);
    };
}

// A count property: a whole number of at least 0.
TPropWriter CountProp(void (TDBDataSet::*Setter)(size_t)) {
    // The setter is captured by value, so one factory serves PagingThreshold, PageSize and
    // CachedPages.
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        const int64_t N = V.AsInt();
        // The sign is tested before the cast to size_t, which would turn -1 into a huge count.
        if (N < 0) {
            throw EFormFileError("line " + std::to_string(V.Line) + ": " + std::to_string(N) +
                                 " is no count");
        }
        (dynamic_cast<TDBDataSet*>(C)->*Setter)(size_t(N));
    };
}

} // namespace

void RegisterEngineClasses() {
    // The static's initialiser runs once, on the first call. If it raises, Done stays unset and
    // the next call starts again.
    static const bool Done = [] {
        TClassInfo Table;
        Table.ClassName = "TTable";
        Table.ParentClassName = "TDataSet";
        Table.Create = [](TComponent* Owner) -> TComponent* { return new TTable(Owner); };
        Table.Properties["DatabaseName"] = DatabaseNameProp();
        Table.Properties["TableName"] = StringProp<TTable>(&TTable::SetTableName);
        Table.Properties["ReadOnly"] = BoolProp<TTable>(&TTable::SetReadOnly);
        Table.Properties["RowReading"] = RowReadingProp();
        Table.Properties["PagingThreshold"] = CountProp(&TDBDataSet::SetPagingThreshold);
        Table.Properties["PageSize"] = CountProp(&TDBDataSet::SetPageSize);
        Table.Properties["CachedPages"] = CountProp(&TDBDataSet::SetCachedPages);
        RegisterClass(Table);

        TClassInfo Query;
        Query.ClassName = "TQuery";
        Query.ParentClassName = "TDataSet";
        Query.Create = [](TComponent* Owner) -> TComponent* { return new TQuery(Owner); };
        Query.Properties["DatabaseName"] = DatabaseNameProp();
        // The key is the dotted name under which a form file stores a string list; the whole
        // statement is set in one call.
        Query.Properties["SQL.Strings"] = [](TComponent* C, const TPropValue& V,
                                             TReferenceResolver&) {
            dynamic_cast<TQuery*>(C)->SetSQL(V.AsStrings());
        };
        RegisterClass(Query);
        return true;
    }();
    (void)Done;
}
