// SQLite functions over the filter's own folding, so that the database and the evaluator fold
// alike by Unicode: SQLite's lower() changes ASCII letters only.
#include "sqlite_filter_fold.h"

#include "db_types.h"

#include <sqlite3.h>

namespace {

const char* FunctionName(TFilterFold Fold) {
    switch (Fold) {
    case ffCase:
        return "sievora_fold_case";
    case ffAccents:
        return "sievora_fold_accents";
    default:
        return "sievora_fold_case_accents";
    }
}

void Fold(sqlite3_context* Context, int, sqlite3_value** Args) {
    if (sqlite3_value_type(Args[0]) == SQLITE_NULL) {
        sqlite3_result_null(Context);
        return;
    }
    const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Args[0]));
    const int Bytes = sqlite3_value_bytes(Args[0]);
    const auto How = TFilterFold(reinterpret_cast<intptr_t>(sqlite3_user_data(Context)));
    const std::string Folded =
        FoldForFilter(How, std::string_view(Text ? Text : "", size_t(Bytes)));
    sqlite3_result_text(Context, Folded.data(), int(Folded.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterSqliteFilterFolds(sqlite3* Db) {
    for (const TFilterFold F : {ffCase, ffAccents, ffCaseAndAccents}) {
        const int Rc = sqlite3_create_function_v2(
            Db, FunctionName(F), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
            reinterpret_cast<void*>(intptr_t(F)), Fold, nullptr, nullptr, nullptr);
        if (Rc != SQLITE_OK) {
            throw EDatabaseError(std::string("Cannot add the text folding of filters: ") +
                                 sqlite3_errmsg(Db));
        }
    }
}

std::string SqliteFoldCall(TFilterFold Fold, const std::string& Expr) {
    return std::string(FunctionName(Fold)) + "(" + Expr + ")";
}
