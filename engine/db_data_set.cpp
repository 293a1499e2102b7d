// Loading rows from SQLite (directly through the connection's handle, for speed) or from any
// other Qt SQL driver into the column-wise record store.
#include "db_data_set.h"

#include "database_aliases.h"
#include "field.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

void TDBDataSet::SetDatabaseName(const std::string& Value) {
    if (Value == FDatabaseName) {
        return;
    }
    CheckInactive();
    FDatabaseName = Value;
}

void TDBDataSet::InternalPost(const std::vector<TValue>&, bool, size_t) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDBDataSet::InternalDelete(size_t) {
    throw EDatabaseError("Cannot modify a read-only dataset");
}

void TDBDataSet::CheckInactive() const {
    if (Active()) {
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    }
}

QSqlDatabase TDBDataSet::Connection() const {
    if (FDatabaseName.empty()) {
        throw EDatabaseError("No DatabaseName given" +
                             (Name().empty() ? std::string() : " for '" + Name() + "'"));
    }
    return AliasConnection(FDatabaseName);
}

sqlite3* TDBDataSet::SqliteHandle(const QSqlDatabase& Db) const {
    if (!AliasDefinition(FDatabaseName).DirectReads) {
        return nullptr;
    }
    const QVariant H = Db.driver()->handle();
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3*") == 0) {
        return *static_cast<sqlite3* const*>(H.constData());
    }
    return nullptr;
}

void TDBDataSet::RaiseSqlite(sqlite3* Db, const std::string& Context) {
    throw EDatabaseError(Context + ": " + sqlite3_errmsg(Db));
}

TFieldType TDBDataSet::StoreColumnType(size_t Column) const {
    return FieldDefs().Items(static_cast<int>(Column)).DataType;
}

void TDBDataSet::AdoptPersistentFieldTypes(const std::string& Source) {
    TFieldDefs Adopted;
    for (int D = 0; D < FieldDefs().Count(); ++D) {
        TFieldDef Def = FieldDefs().Items(D);
        for (int I = 0; I < FieldCount(); ++I) {
            const TField* F = Fields(I);
            if (F->FieldKind() != fkData || FieldDefs().IndexOf(F->FieldName()) != D) {
                continue;
            }
            if (!FieldTypeCompatible(F->DataType(), Def.DataType)) {
                throw EDatabaseError("Type mismatch for field '" + F->FieldName() + "' of " +
                                     Source + ": expecting " + FieldTypeName(F->DataType()) +
                                     ", the column is " + FieldTypeName(Def.DataType));
            }
            Def.DataType = F->DataType();
        }
        Adopted.Add(Def.Name, Def.DataType, Def.Size, Def.Required);
    }
    for (int I = 0; I < FieldCount(); ++I) {
        const TField* F = Fields(I);
        if (F->FieldKind() == fkData && FieldDefs().IndexOf(F->FieldName()) < 0) {
            throw EDatabaseError("Field '" + F->FieldName() + "' not found in " + Source);
        }
    }
    FieldDefs() = Adopted;
}

void TDBDataSet::InternalRefresh() {
    InternalOpen();
}

void TDBDataSet::PrepareStore() {
    TRecordStore& Store = MutableStore();
    const size_t Count = static_cast<size_t>(FieldDefs().Count());
    bool Matches = Store.ColumnCount() == Count;
    for (size_t C = 0; Matches && C < Count; ++C) {
        Matches = Store.Column(C).Class == StorageClassOf(StoreColumnType(C));
    }
    if (!Matches) {
        std::vector<TStorageClass> Classes;
        for (size_t C = 0; C < Count; ++C) {
            Classes.push_back(StorageClassOf(StoreColumnType(C)));
        }
        Store.Reset(Classes);
    } else {
        Store.Clear();
    }
}

namespace {

// How one store column is filled from its result column.
struct TColumnLoad {
    int Result = -1;
    TFieldType Type = ftString;
    TStorageClass Class = TStorageClass::scText;
    bool TextForm = false; // dates, times and Booleans may come as text
};

} // namespace

void TDBDataSet::LoadRows(sqlite3_stmt* Stmt, bool FirstRowStepped,
                          const std::vector<int>& ResultColumns) {
    TRecordStore& Store = MutableStore();
    std::vector<TColumnLoad> Loads(Store.ColumnCount());
    for (size_t C = 0; C < Loads.size(); ++C) {
        TColumnLoad& L = Loads[C];
        L.Result = C < ResultColumns.size() ? ResultColumns[C] : -1;
        L.Type = StoreColumnType(C);
        L.Class = Store.Column(C).Class;
        L.TextForm =
            L.Type == ftDate || L.Type == ftTime || L.Type == ftDateTime || L.Type == ftBoolean;
    }
    sqlite3* Db = sqlite3_db_handle(Stmt);
    int Rc = FirstRowStepped ? SQLITE_ROW : sqlite3_step(Stmt);
    for (; Rc == SQLITE_ROW; Rc = sqlite3_step(Stmt)) {
        const size_t Row = Store.InsertRow(Store.RowCount()); // a row of nulls
        for (size_t C = 0; C < Loads.size(); ++C) {
            const TColumnLoad& L = Loads[C];
            if (L.Result < 0) {
                continue;
            }
            const int Kind = sqlite3_column_type(Stmt, L.Result);
            if (Kind == SQLITE_NULL) {
                continue;
            }
            TColumn& Col = Store.Column(C);
            // The common cases go straight into the column's vector; the rest are converted.
            if (L.Class == TStorageClass::scFloat &&
                (Kind == SQLITE_FLOAT || Kind == SQLITE_INTEGER)) {
                Col.Floats[Row] = sqlite3_column_double(Stmt, L.Result);
                Col.Nulls[Row] = 0;
                continue;
            }
            if (L.Class == TStorageClass::scInteger && Kind == SQLITE_INTEGER &&
                L.Type != ftBoolean && !L.TextForm) {
                Col.Ints[Row] = sqlite3_column_int64(Stmt, L.Result);
                Col.Nulls[Row] = 0;
                continue;
            }
            if (L.TextForm && L.Type != ftBoolean && Kind == SQLITE_TEXT) {
                // Dates and times stored as text, the usual form: read straight into the column.
                const std::string_view Text(
                    reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result)),
                    size_t(sqlite3_column_bytes(Stmt, L.Result)));
                int64_t V = 0;
                if (L.Type == ftDateTime ? ReadSqlDateTime(Text, V)
                    : L.Type == ftDate   ? ReadSqlDate(Text, V)
                                         : ReadSqlTime(Text, V)) {
                    Col.Ints[Row] = V;
                    Col.Nulls[Row] = 0;
                    continue;
                }
            }
            if (L.Class == TStorageClass::scText && (Kind == SQLITE_TEXT || Kind == SQLITE_BLOB)) {
                const char* Data =
                    Kind == SQLITE_TEXT
                        ? reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result))
                        : static_cast<const char*>(sqlite3_column_blob(Stmt, L.Result));
                const int Bytes = sqlite3_column_bytes(Stmt, L.Result);
                if (Bytes > 0) {
                    Col.Texts[Row].assign(Data, static_cast<size_t>(Bytes));
                    Col.Nulls[Row] = 0;
                }
                continue;
            }
            TValue V;
            switch (Kind) {
            case SQLITE_INTEGER:
                V = StoreValueOfInteger(L.Type, sqlite3_column_int64(Stmt, L.Result));
                break;
            case SQLITE_FLOAT:
                V = StoreValueOfFloat(L.Type, sqlite3_column_double(Stmt, L.Result));
                break;
            default: {
                const char* Data =
                    reinterpret_cast<const char*>(sqlite3_column_text(Stmt, L.Result));
                const int Bytes = sqlite3_column_bytes(Stmt, L.Result);
                V = StoreValueOfText(L.Type, std::string_view(Data ? Data : "", size_t(Bytes)));
                break;
            }
            }
            if (!IsNullValue(V)) {
                Store.Set(Row, C, V);
            }
        }
    }
    if (Rc != SQLITE_DONE) {
        RaiseSqlite(Db, "Cannot read the rows of '" + Name() + "'");
    }
}

void TDBDataSet::LoadRows(QSqlQuery& Query, const std::vector<int>& ResultColumns) {
    TRecordStore& Store = MutableStore();
    std::vector<TFieldType> Types(Store.ColumnCount());
    for (size_t C = 0; C < Types.size(); ++C) {
        Types[C] = StoreColumnType(C);
    }
    while (Query.next()) {
        const size_t Row = Store.InsertRow(Store.RowCount());
        for (size_t C = 0; C < Types.size(); ++C) {
            const int R = C < ResultColumns.size() ? ResultColumns[C] : -1;
            if (R < 0) {
                continue;
            }
            const TValue V = StoreValueOfVariant(Types[C], Query.value(R));
            if (!IsNullValue(V)) {
                Store.Set(Row, C, V);
            }
        }
    }
}
