// Seeded random sequences on a table read a page at a time against the same table read whole,
// for keys of several types and collations, while another connection writes to both: every kind
// of step, and from the end before the count is known (Last and a Locate near the end number the
// paged table from its end, the steps after them compared by their distance from there).
#include "paged_model.h"

namespace {

using namespace paged_model;

// Moves most, then checks and edits, others' writes now and then.
const TProfile Everything = {{3, 6, 4, 3, 4, 4, 2, 3, 2, 3, 2, 2, 1, 2, 2, 3, 1, 1, 1, 1}, 30};
// From the end before the count is known: tables of more records than the pages held, Last
// and Locate often, Refresh (which forgets the count) often, moves back from there, edits,
// inserts and deletes, others' writes; few steps that ask the count or walk from the start.
const TProfile FromTheEnd = {{1, 4, 6, 6, 5, 1, 1, 2, 1, 2, 1, 2, 1, 4, 1, 5, 2, 1, 1, 2}, 70};

TEST_P(PagedModel, RandomSequencesWalkAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), Everything);
}

TEST_P(PagedModel, FromTheEndBeforeTheCountAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), FromTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedModel, ::testing::ValuesIn(KeyCases()), KeyCaseName);

} // namespace
