// Seeded random sequences on a table read a page at a time against the same table read whole,
// for keys of several types and collations, while another connection writes to both: every kind
// of step, and from the end before the count is known (Last and a Locate near the end number the
// paged table from its end, the steps after them compared by their distance from there).
#include "paged_model.h"

namespace {

using namespace paged_model;

TEST_P(PagedModel, RandomSequencesWalkAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), Everything);
}

TEST_P(PagedModel, FromTheEndBeforeTheCountAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), FromTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedModel, ::testing::ValuesIn(KeyCases()), KeyCaseName);

} // namespace
