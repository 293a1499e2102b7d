// Building the browser's dataset from the catalog: persistent fields per column (NOT NULL ones
// Required), lookup fields for single-column foreign keys.
#include "browse_table.h"

#include "catalog.h"
#include "database_aliases.h"
#include "field.h"

namespace {

// The column a person reads to tell the referenced records apart: the first text column that
// is no key column, else the referenced column itself.
std::string ReadableColumn(const std::vector<TCatalogColumn>& Columns, const std::string& Key) {
    for (const TCatalogColumn& C : Columns) {
        if (C.Type.DataType == ftString && C.KeyPosition == 0) {
            return C.Name;
        }
    }
    return Key;
}

} // namespace

const TBrowseLookup* TBrowseTable::LookupOf(const std::string& Column) const {
    for (const TBrowseLookup& L : Lookups) {
        if (L.Column == Column) {
            return &L;
        }
    }
    return nullptr;
}

TBrowseTable OpenBrowseTable(TComponent* Owner, const std::string& Alias,
                             const std::string& Table) {
    const TCatalogTable Catalog = CatalogTable(Alias, Table);
    if (!Catalog.Exists) {
        throw EDatabaseError("Table '" + Table + "' in database '" + Alias + "' does not exist");
    }
    TBrowseTable R;
    R.Table = new TTable(Owner);
    R.Table->SetDatabaseName(Alias);
    R.Table->SetTableName(Table);
    // A big table on a server is read a page at a time, its counts and filters left to the
    // server. An SQLite file is read whole up to a few million rows: that is quick, and then
    // counting while typing takes a millisecond or two instead of the engine's count.
    R.Table->SetRowReading(rrAutomatic);
    if (AliasDefinition(Alias).Driver == "QSQLITE") {
        R.Table->SetPagingThreshold(SqliteWholeReadLimit);
    }
    const bool OneKeyColumn = Catalog.KeyColumns().size() == 1;
    for (const TCatalogColumn& C : Catalog.Columns) {
        TField* F = CreateFieldOfType(R.Table, C.Type.DataType);
        F->SetFieldName(C.Name);
        F->SetSize(C.Type.Size);
        // An integer key alone is the row's own number (SQLite's rowid), given when left blank.
        const bool OwnNumber = OneKeyColumn && C.KeyPosition == 1 && C.Type.DataType == ftInteger;
        F->SetRequired(C.NotNull && !C.AutoValue && !OwnNumber);
        F->SetDataSet(R.Table);
    }
    for (const TCatalogForeignKey& K : CatalogForeignKeys(Alias, Table)) {
        if (K.Columns.size() != 1 || K.ReferencedColumns[0].empty()) {
            continue; // a key over several columns has no single combo box to choose with
        }
        TBrowseLookup L;
        L.Column = K.Columns[0];
        L.KeyField = K.ReferencedColumns[0];
        L.ListField = ReadableColumn(CatalogTable(Alias, K.ReferencedTable).Columns, L.KeyField);
        L.LookupField = L.Column + ": " + L.ListField;
        L.Table = new TTable(Owner);
        L.Table->SetDatabaseName(Alias);
        L.Table->SetTableName(K.ReferencedTable);
        L.Table->SetReadOnly(true);
        L.Table->Open();
        L.Source = new TDataSource(Owner);
        L.Source->SetDataSet(L.Table);
        auto* Lookup = new TStringField(R.Table);
        Lookup->SetFieldName(L.LookupField);
        Lookup->SetSize(DefaultStringSize);
        Lookup->SetFieldKind(fkLookup);
        Lookup->SetKeyFields(L.Column);
        Lookup->SetLookupDataSet(L.Table);
        Lookup->SetLookupKeyFields(L.KeyField);
        Lookup->SetLookupResultField(L.ListField);
        Lookup->SetDataSet(R.Table);
        R.Lookups.push_back(L);
    }
    R.Table->Open();
    R.Source = new TDataSource(Owner);
    R.Source->SetDataSet(R.Table);
    return R;
}
