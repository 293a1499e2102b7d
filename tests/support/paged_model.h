// The model of a table read a page at a time: seeded random sequences of steps (moves, jumps,
// filters, sorts, edits, inserts, deletes, refreshes, another connection's writes) run on a paged
// table and on the same table read whole, each on a database of its own holding the same rows,
// the cursor and the records compared after each step. A failure is shrunk to the shortest
// sequence that still fails and reported with its seed.
#pragma once

#include "test_database.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace paged_model {

// The primary keys the tables are made with: their types and collations.
enum TKeyKind {
    kkInteger,
    kkText,
    kkCaseless,
    kkBinaryText,
    kkComposite,
    kkDecimal,
    // Keys as other programs make them (ForeignKeyCases): text with leading and trailing
    // spaces; an SQLite INT key that another user may set to NULL; date-times (on SQLite some
    // stored as Julian day numbers, on the server timestamptz read in a time zone of +05:45);
    // uuid (server only).
    kkSpacedText,
    kkNullableInteger,
    kkDateTime,
    kkUuid
};

struct TKeyCase {
    const char* Name;
    TKeyKind Kind;
};
// The first six key cases above, each once.
const std::vector<TKeyCase>& KeyCases();
// The keys as other programs make them, each once.
const std::vector<TKeyCase>& ForeignKeyCases();
void PrintTo(const TKeyCase& Case, std::ostream* Os);
// The name a parameterised test gets for Case.
std::string KeyCaseName(const ::testing::TestParamInfo<TKeyCase>& Info);

// One step of a sequence; A and B are its random numbers, Text its random text.
enum TOpKind {
    opFirst,
    opNext,
    opPrior,
    opLast,
    opMoveBy,
    opRecNo,
    opCount,
    opEdit,
    opRekey,
    opInsert,
    opAppend,
    opDelete,
    opFilter,
    opRefresh,
    opWalk,
    opLocate,
    opOtherInsert,
    opOtherUpdate,
    opOtherRekey,
    opOtherDelete,
    opEvents, // the event loop runs a moment: what the background counted arrives
    opSort,
    opKinds
};

// How often each step but Sort comes, and the tables' size.
struct TProfile {
    std::array<int, opKinds - 1> Weights;
    int MaxRows;
    int PageSize = 7;    // the paged table's records a page
    int CachedPages = 3; // and pages held
};

// Moves most, then checks and edits, others' writes now and then.
extern const TProfile Everything;
// From the end before the count is known: tables of more records than the pages held, Last
// and Locate often, Refresh (which forgets the count) often, moves back from there, edits,
// inserts and deletes, others' writes; few steps that ask the count or walk from the start.
extern const TProfile FromTheEnd;

// The seeded sequences of Profile on Case's key, paged at PagedLocation against the table
// read whole at WholeLocation: the first failure is reported (ADD_FAILURE), shrunk; skipped
// where the engine lacks the key's collation or type. SIEVORA_PAGED_SEEDS=N adds N seeds of each kind
// (in key order, and sorted), SIEVORA_PAGED_SEED=S runs seed S alone, every step traced.
void RunSequences(const TKeyCase& Case, const std::string& PagedLocation,
                  const std::string& WholeLocation, const TProfile& Profile);

// A test over the model: the two databases, paged (alias PMA) and read whole (PMB).
class PagedModel : public ::testing::TestWithParam<TKeyCase> {
  protected:
    TTestDatabase PagedDb{"PMA", TTestDatabase::tcEmpty};
    TTestDatabase WholeDb{"PMB", TTestDatabase::tcEmpty};
};

} // namespace paged_model
