// The seeded sequences of the paged model on keys as other programs make them (text with
// leading and trailing spaces, an SQLite key that another user sets to NULL, date-times stored
// as numbers or read in another time zone, uuid), against the same table read whole, while
// another connection writes to both.
#include "paged_model.h"

namespace {

using namespace paged_model;

TEST_P(PagedModel, RandomSequencesWalkAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), Everything);
}

TEST_P(PagedModel, FromTheEndBeforeTheCountAsTheTableReadWhole) {
    RunSequences(GetParam(), PagedDb.Location(), WholeDb.Location(), FromTheEnd);
}

INSTANTIATE_TEST_SUITE_P(ForeignKeys, PagedModel, ::testing::ValuesIn(ForeignKeyCases()),
                         KeyCaseName);

} // namespace
