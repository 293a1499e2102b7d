// Field definitions: name, type, size and Required of each field a dataset can create.
#pragma once

#include "db_types.h"

#include <string>
#include <vector>

struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftUnknown;
    uint16_t Size = 0;
    bool Required = false;
};

class TFieldDefs {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int Index) const { return FItems.at(Index); }
    void Clear() { FItems.clear(); }
    void Add(const std::string& Name, TFieldType DataType, uint16_t Size = 0, bool Required = false) {
        FItems.push_back({Name, DataType, Size, Required});
    }
    // Index of the definition with that name (exact spelling first, else any letter case), or -1.
    int IndexOf(const std::string& Name) const;

private:
    std::vector<TFieldDef> FItems;
};
