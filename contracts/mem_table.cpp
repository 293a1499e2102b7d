// The in-memory table: fields made from its definitions, records kept in the store only
// (they go when the table closes).
#include "mem_table.h"

TkbmMemTable::TkbmMemTable(TComponent* AOwner) : TDataSet(AOwner) {}

TkbmMemTable::~TkbmMemTable() = default;

void TkbmMemTable::CreateTable() {
    if (Active()) {
        DatabaseError("Cannot perform this operation on an open dataset", this);
    }
    CreateFieldsFromDefs();
}

void TkbmMemTable::InternalOpen() {
    // The base has given the store one empty column per definition; nothing to load.
}
