// TQuery: field types from the declared type of each result column's origin, rows loaded
// into the store, every change refused.
#include "db_query.h"

#include "field.h"

#include <sqlite3.h>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cctype>
#include <cstdio>

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner) {}

// The base closes without events while destroying; only a statement left between the
// field definitions and the load is ours to finish.
TQuery::~TQuery() {
    FinishStatement();
}

void TQuery::SetSQL(const std::vector<std::string>& Lines) {
    if (Active()) {
        Close();
    }
    FinishStatement();
    FSQL.Clear();
    for (const std::string& L : Lines) {
        FSQL.Add(L);
    }
}

void TQuery::FinishStatement() {
    if (FStmt != nullptr) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
    }
    FQtQuery.reset();
    FFirstStepped = false;
    FPrepared = false;
}

void TQuery::PrepareResult() {
    FinishStatement();
    const std::string Text = FSQL.Text();
    if (Text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw EDatabaseError("No SQL statement given" +
                             (Name().empty() ? std::string() : " for '" + Name() + "'"));
    }
    QSqlDatabase Db = Connection();
    FieldDefs().Clear();
    std::vector<std::string> Names;
    std::vector<TColumnType> Types;
    if (sqlite3* H = SqliteHandle(Db)) {
        sqlite3_stmt* S = nullptr;
        const char* Tail = nullptr;
        if (sqlite3_prepare_v2(H, Text.c_str(), int(Text.size()), &S, &Tail) != SQLITE_OK) {
            sqlite3_finalize(S);
            RaiseSqlite(H, "Invalid SQL statement");
        }
        if (S == nullptr || sqlite3_column_count(S) == 0) {
            sqlite3_finalize(S);
            throw EDatabaseError("The SQL statement returns no result set");
        }
        if (!sqlite3_stmt_readonly(S)) {
            sqlite3_finalize(S);
            throw EDatabaseError("The SQL statement of a query must not change the database");
        }
        FStmt = S;
        const int Rc = sqlite3_step(S);
        if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) {
            const std::string Msg = sqlite3_errmsg(H);
            FinishStatement();
            throw EDatabaseError("Cannot run the SQL statement: " + Msg);
        }
        FFirstStepped = Rc == SQLITE_ROW;
        const int Count = sqlite3_column_count(S);
        for (int I = 0; I < Count; ++I) {
            const char* N = sqlite3_column_name(S, I);
            Names.push_back(N ? N : "");
            const char* Decl = sqlite3_column_decltype(S, I);
            if (Decl != nullptr) {
                Types.push_back(FieldTypeOfDeclared(Decl));
            } else {
                // An expression: the class of its first value decides.
                Types.push_back(
                    FieldTypeOfValueClass(FFirstStepped ? sqlite3_column_type(S, I) : SQLITE_NULL));
            }
        }
    } else {
        // Qt SQL knows the result's columns only once the statement has run.
        FQtQuery = std::make_unique<QSqlQuery>(Db);
        QSqlQuery& Q = *FQtQuery;
        Q.setForwardOnly(true);
        if (!Q.exec(QString::fromStdString(Text))) {
            const std::string Msg = Q.lastError().text().toStdString();
            FinishStatement();
            throw EDatabaseError("Invalid SQL statement: " + Msg);
        }
        if (!Q.isSelect()) {
            FinishStatement();
            throw EDatabaseError("The SQL statement returns no result set");
        }
        const QSqlRecord Rec = Q.record();
        for (int I = 0; I < Rec.count(); ++I) {
            Names.push_back(Rec.fieldName(I).toStdString());
            const QSqlField F = Rec.field(I);
            switch (F.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
                Types.push_back({ftInteger, 0});
                break;
            case QMetaType::Double:
                Types.push_back({ftFloat, 0});
                break;
            case QMetaType::Bool:
                Types.push_back({ftBoolean, 0});
                break;
            case QMetaType::QDate:
                Types.push_back({ftDate, 0});
                break;
            case QMetaType::QTime:
                Types.push_back({ftTime, 0});
                break;
            case QMetaType::QDateTime:
                Types.push_back({ftDateTime, 0});
                break;
            case QMetaType::QByteArray:
                Types.push_back({ftBlob, 0});
                break;
            default:
                Types.push_back({ftString, DefaultStringSize});
                break;
            }
        }
    }
    const std::vector<std::string> Distinct = DistinctColumnNames(Names);
    for (size_t I = 0; I < Distinct.size(); ++I) {
        FieldDefs().Add(Distinct[I], Types[I].DataType,
                        Types[I].DataType == ftString ? Types[I].Size : 0);
    }
    FPrepared = true;
}

void TQuery::InternalInitFieldDefs() {
    PrepareResult();
    if (HasPersistentFields()) {
        try {
            AdoptPersistentFieldTypes("the result of '" + Name() + "'");
        } catch (...) {
            FinishStatement();
            throw;
        }
    }
}

void TQuery::InternalOpen() {
    if (!FPrepared) {
        InternalInitFieldDefs();
    }
    PrepareStore();
    std::vector<int> ResultColumns(size_t(FieldDefs().Count()));
    for (size_t I = 0; I < ResultColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    try {
        if (FStmt != nullptr) {
            LoadRows(FStmt, FFirstStepped, ResultColumns);
        } else if (FQtQuery) {
            LoadRows(*FQtQuery, ResultColumns);
        }
    } catch (...) {
        FinishStatement();
        throw;
    }
    FinishStatement();
}

void TQuery::InternalClose() {
    FinishStatement();
}
