// The in-memory dataset that holds a criteria row: field definitions in, fields out,
// records kept in memory only.
#pragma once

#include "data_set.h"

class TkbmMemTable : public TDataSet {
public:
    explicit TkbmMemTable(TComponent* AOwner = nullptr);
    ~TkbmMemTable() override;

    // Discards the existing fields and creates one field per definition, in definition order,
    // with its name, type and size. Raises "Cannot perform this operation on an open dataset"
    // when open.
    void CreateTable();

protected:
    void InternalOpen() override;
};
