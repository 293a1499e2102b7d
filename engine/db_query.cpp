// TQuery: field types from the declared type of each result column's origin, rows loaded
// into the store, every change refused.
#include "db_query.h"

#include "database_aliases.h"
#include "engine.h"
#include "field.h"
#include "long_operation.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cctype>
#include <cstdio>

// Runs an SQL text and loads its rows in two steps that share one executed statement.
// PrepareResult runs the text under a read guard and turns the result's columns into field
// definitions; InternalOpen then loads the rows of that same result, so the text is not run a
// second time. The statement lives in FResult or, when the engine gives no result of its own, in
// FQtQuery. FPrepared links the steps, and FinishStatement drops whatever is held, on success as
// on failure.
TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner) {}

// The base closes without events while destroying; only a statement left between the
// field definitions and the load is ours to finish.
TQuery::~TQuery() {
    FinishStatement();
}

// A closed query can still hold a statement whose fields were defined but whose rows were not
// loaded, so FinishStatement runs even when there was nothing to close; otherwise the next open
// would load the old text's rows.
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

// Safe to call repeatedly or with nothing held. Clearing FPrepared makes the next InternalOpen run
// the text again.
void TQuery::FinishStatement() {
    FResult.reset();
    // The Qt SQL query is done with the connection before the guard ends on it.
    FQtQuery.reset();
    FReadGuard.reset();
    FPrepared = false;
}

std::string TQuery::QueryWords() const {
    return Name().empty() ? std::string("The query") : "Query '" + Name() + "'";
}

void TQuery::PrepareResult() {
    FinishStatement();
    const std::string Text = FSQL.Text();
    // A text of only blanks and line ends counts as empty and is refused before a connection is
    // asked for.
    if (Text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw EDatabaseError("No SQL statement given" +
                             (Name().empty() ? std::string() : " for '" + Name() + "'"));
    }
    QSqlDatabase Db = Connection();
    FieldDefs().Clear();
    std::vector<std::string> Names;
    std::vector<TColumnType> Types;
    const std::string Sql = Engine().QueryText(Db, Text);
    // Whatever path reads the rows, the statement runs under the engine's read-only guard.
    const std::string Words = QueryWords();
    FReadGuard = Engine().GuardRead(Db, Sql, Words);
    try {
        FResult = Engine().OpenResult(Db, AliasDefinition(DatabaseName()), Sql, Words);
    } catch (...) {
        FinishStatement();
        throw;
    }
    if (FResult) {
        // Every row is in the result already.
        FReadGuard.reset();
        const int Count = FResult->ColumnCount();
        for (int I = 0; I < Count; ++I) {
            Names.push_back(FResult->ColumnName(I));
            Types.push_back(FResult->ColumnType(I));
        }
    } else {
        // Qt SQL knows the result's columns only once the statement has run.
        FQtQuery = std::make_unique<QSqlQuery>(Db);
        QSqlQuery& Q = *FQtQuery;
        // Must be set before exec; the rows are read just once, front to back, so Qt need not
        // cache them.
        Q.setForwardOnly(true);
        if (!Q.exec(QString::fromStdString(Sql))) {
            // The message is built before FinishStatement, which destroys the query that Q refers
            // to.
            const QSqlError Error = Q.lastError();
            const std::string Msg = Engine().QueryRefusal(
                Words, Error.nativeErrorCode().toStdString(), Error.text().toStdString());
            FinishStatement();
            throw EDatabaseError(Msg);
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
            // Any type not listed above is read as text of the default size.
            default:
                Types.push_back({ftString, DefaultStringSize});
                break;
            }
        }
    }
    // Names and Types are paired by index, so the distinct names must keep the result's column
    // order.
    const std::vector<std::string> Distinct = DistinctColumnNames(Names);
    for (size_t I = 0; I < Distinct.size(); ++I) {
        FieldDefs().Add(Distinct[I], Types[I].DataType,
                        Types[I].DataType == ftString ? Types[I].Size : 0);
    }
    FPrepared = true;
}

void TQuery::InternalInitFieldDefs() {
    PrepareResult();
    // A field that does not fit the result raises here, with the statement already run, so it is
    // released before the error goes on.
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
    // Already true when the field definitions were read just before; false on a reopening, where
    // the text runs again.
    if (!FPrepared) {
        InternalInitFieldDefs();
    }
    PrepareStore();
    // Definitions were added in result order, so each store column takes the result column of its
    // own number: three columns give 0, 1, 2.
    std::vector<int> ResultColumns(size_t(FieldDefs().Count()));
    for (size_t I = 0; I < ResultColumns.size(); ++I) {
        ResultColumns[I] = int(I);
    }
    try {
        const std::string Context = "Cannot read the result of '" + Name() + "'";
        const TLongOperation Reading("Reading the result of '" + Name() + "'", 0);
        if (FResult) {
            LoadRows(*FResult, ResultColumns, Context);
        } else if (FQtQuery) {
            LoadRows(*FQtQuery, ResultColumns, Context);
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
