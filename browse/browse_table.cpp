// Building the browser's dataset from the catalog: persistent fields per column (NOT NULL ones
// Required), lookup fields for single-column foreign keys.
#include "browse_table.h"

#include "catalog.h"
#include "database_aliases.h"
#include "field.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

bool IsText(const TCatalogColumn& C) {
    return C.Type.DataType == ftString || C.Type.DataType == ftMemo;
}

// Names people give a column that tells records apart to the eye.
bool NameLike(std::string Name) {
    for (char& Ch : Name) {
        Ch = static_cast<char>(std::tolower(static_cast<unsigned char>(Ch)));
    }
    for (const char* Word : {"name", "title", "label", "caption", "description"}) {
        if (Name.find(Word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string ReadableColumn(const std::vector<TCatalogColumn>& Columns, const std::string& Key) {
    const std::function<bool(const TCatalogColumn&)> Rules[] = {
        [](const TCatalogColumn& C) { return IsText(C) && NameLike(C.Name); },
        [](const TCatalogColumn& C) { return IsText(C) && C.KeyPosition == 0; },
        [](const TCatalogColumn& C) { return IsText(C); }};
    for (const auto& Rule : Rules) {
        for (const TCatalogColumn& C : Columns) {
            if (Rule(C)) {
                return C.Name;
            }
        }
    }
    return Key;
}

const TBrowseLookup* TBrowseTable::LookupOf(const std::string& Column) const {
    for (const TBrowseLookup& L : Lookups) {
        if (L.Column == Column) {
            return &L;
        }
    }
    return nullptr;
}

TBrowseTable OpenBrowseTable(TComponent* Owner, const std::string& Alias, const std::string& Table,
                             const std::map<std::string, std::string>& ChosenLists) {
    const TCatalogTable Catalog = CatalogTable(Alias, Table);
    if (!Catalog.Exists) {
        throw EDatabaseError("Table '" + Table + "' in database '" + Alias + "' does not exist");
    }
    TBrowseTable R;
    R.Table = new TTable(Owner);
    R.Table->SetDatabaseName(Alias);
    R.Table->SetTableName(Table);
    // Every table opens paged, so that its first rows are shown without waiting for the rest
    // (a table without a key is read whole all the same). The window then reads a table below
    // the limit whole in the background: an SQLite file up to a few million rows, where counting
    // while typing then takes a millisecond or two instead of the engine's count; a server's
    // big tables stay paged, their counts and filters left to the server.
    R.Table->SetRowReading(rrPaged);
    R.WholeReadLimit =
        AliasDefinition(Alias).Driver == "QSQLITE" ? SqliteWholeReadLimit : ServerWholeReadLimit;
    const bool OneKeyColumn = Catalog.KeyColumns().size() == 1;
    for (const TCatalogColumn& C : Catalog.Columns) {
        TField* F = CreateFieldOfType(R.Table, C.Type.DataType);
        F->SetFieldName(C.Name);
        F->SetSize(C.Type.Size);
        // An integer key alone is the row's own number (SQLite's rowid), given when left blank.
        const bool OwnNumber = OneKeyColumn && C.KeyPosition == 1 && C.Type.DataType == ftInteger;
        F->SetRequired(C.NotNull && !C.AutoValue && !C.Defaulted && !OwnNumber);
        F->SetReadOnly(C.Generated); // the database computes it
        F->SetDataSet(R.Table);
    }
    for (const TCatalogForeignKey& K : CatalogForeignKeys(Alias, Table)) {
        if (K.Columns.size() != 1 || K.ReferencedColumns[0].empty()) {
            continue; // a key over several columns has no single combo box to choose with
        }
        TBrowseLookup L;
        L.Column = K.Columns[0];
        L.KeyField = K.ReferencedColumns[0];
        L.ReferencedTable = K.ReferencedTable;
        const std::vector<TCatalogColumn> Referenced =
            CatalogTable(Alias, K.ReferencedTable).Columns;
        for (const TCatalogColumn& C : Referenced) {
            if (IsText(C) || C.Name == L.KeyField) {
                L.TextColumns.push_back(C.Name);
            }
        }
        L.ListField = ReadableColumn(Referenced, L.KeyField);
        const auto Chosen = ChosenLists.find(L.Column);
        if (Chosen != ChosenLists.end() && std::find(L.TextColumns.begin(), L.TextColumns.end(),
                                                     Chosen->second) != L.TextColumns.end()) {
            L.ListField = Chosen->second;
        }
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
