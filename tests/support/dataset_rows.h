// A dataset's records as text, for tests that compare two readings of the same table.
#pragma once

#include "data_set.h"
#include "field.h"

#include <string>
#include <vector>

// Every field of the current record as text, "|" between them, blanks as <null>.
inline std::string RecordText(TDataSet& D) {
    std::string Text;
    for (int F = 0; F < D.FieldCount(); ++F) {
        if (F) {
            Text += '|';
        }
        Text += D.Fields(F)->IsNull() ? std::string("<null>") : D.Fields(F)->AsString();
    }
    return Text;
}

// The records from the first to the last (Backwards: from Last by Prior, in the same order);
// at most 1,000, so that a walk that does not end still ends.
inline std::vector<std::string> WalkedRecords(TDataSet& D, bool Backwards = false) {
    std::vector<std::string> Rows;
    if (Backwards) {
        for (D.Last(); !D.Bof() && Rows.size() <= 1000; D.Prior()) {
            Rows.insert(Rows.begin(), RecordText(D));
        }
    } else {
        for (D.First(); !D.Eof() && Rows.size() <= 1000; D.Next()) {
            Rows.push_back(RecordText(D));
        }
    }
    return Rows;
}
