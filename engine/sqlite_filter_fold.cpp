// SQLite functions over the filter's own folding, so that the database and the evaluator fold
// alike by Unicode: SQLite's lower() changes ASCII letters only.
#include "sqlite_filter_fold.h"

#include "db_types.h"

#include <sqlite3.h>

#include <algorithm>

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

const char* CollationName(TFilterFold Fold) {
    switch (Fold) {
    case ffCase:
        return "sievora_case";
    case ffAccents:
        return "sievora_accents";
    default:
        return "sievora_case_accents";
    }
}

// Orders two texts as their folded forms compare byte by byte, without folding while both are
// ASCII (each ASCII byte folds to one ASCII byte in place, so a difference there decides).
int CompareFolded(void* How, int LengthA, const void* A, int LengthB, const void* B) {
    const auto Fold = TFilterFold(reinterpret_cast<intptr_t>(How));
    const auto* PA = static_cast<const uint8_t*>(A);
    const auto* PB = static_cast<const uint8_t*>(B);
    const int N = std::min(LengthA, LengthB);
    int I = 0;
    for (; I < N && PA[I] < 0x80 && PB[I] < 0x80; ++I) {
        const uint8_t CA = FoldsCase(Fold) ? filter_text_detail::FoldByte(PA[I]) : PA[I];
        const uint8_t CB = FoldsCase(Fold) ? filter_text_detail::FoldByte(PB[I]) : PB[I];
        if (CA != CB) {
            return CA < CB ? -1 : 1;
        }
    }
    const std::string_view RestA(reinterpret_cast<const char*>(PA + I), size_t(LengthA - I));
    const std::string_view RestB(reinterpret_cast<const char*>(PB + I), size_t(LengthB - I));
    if (RestA.empty() && RestB.empty()) {
        return 0;
    }
    // The rest needs the full fold (where accents fold, marks alone may fold to nothing).
    const int C = FoldForFilter(Fold, RestA).compare(FoldForFilter(Fold, RestB));
    return C < 0 ? -1 : C > 0 ? 1 : 0;
}

} // namespace

void RegisterSqliteFilterFolds(sqlite3* Db) {
    for (const TFilterFold F : {ffCase, ffAccents, ffCaseAndAccents}) {
        if (sqlite3_create_collation_v2(Db, CollationName(F), SQLITE_UTF8,
                                        reinterpret_cast<void*>(intptr_t(F)), CompareFolded,
                                        nullptr) != SQLITE_OK) {
            throw EDatabaseError(std::string("Cannot add the text folding of filters: ") +
                                 sqlite3_errmsg(Db));
        }
    }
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

std::string SqliteFoldCollation(TFilterFold Fold, const std::string& Expr) {
    return Expr + " COLLATE " + CollationName(Fold);
}

std::string SqliteFoldCall(TFilterFold Fold, const std::string& Expr) {
    return std::string(FunctionName(Fold)) + "(" + Expr + ")";
}
