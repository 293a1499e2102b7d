// Helpers of the dataset tests: a record appended from texts, the message of an expected error.
#pragma once

#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline void AppendRow(TDataSet* D, const std::vector<std::pair<const char*, const char*>>& Values) {
    D->Append();
    for (auto [Name, Text] : Values) {
        D->FieldByName(Name)->SetAsString(Text);
    }
    D->Post();
}

template <class E, class Fn> std::string MessageOf(Fn&& Call) {
    try {
        Call();
    } catch (const E& Ex) {
        return Ex.what();
    }
    return "(no exception)";
}
