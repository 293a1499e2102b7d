// Seeded random sequences with Locate often, on tables of more records than the pages held,
// against the same table read whole while another connection writes to both: a Locate whose
// record is in no page held numbers the records around it, its number an estimate until its
// place arrives from the background (the Events step) or a step needs it; meanwhile the
// cursor is compared by its record and by its moves, then by its number, and edits, inserts
// and deletes after the renumbering land on the records the table read whole has there.
#include "paged_model.h"

namespace {

using namespace paged_model;

// Locate, moves both ways from it, the event loop, edits and deletes; few steps from the start.
// Pages of 4 records, 2 held: most records found lie in no page held.
const TProfile AroundLocated = {
    {1, 5, 5, 1, 5, 1, 1, 2, 1, 1, 1, 2, 1, 2, 1, 7, 1, 1, 1, 1, 4}, 70, 4, 2};

TEST_P(PagedModel, AroundALocatedRecordAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), AroundLocated);
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedModel, ::testing::ValuesIn(KeyCases()), KeyCaseName);

} // namespace
