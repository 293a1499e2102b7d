// The fixture of the criteria mode tests: a component bound to the order book, and the
// target's filter settings taken as one value to compare.
#pragma once

#include "criteria_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

struct TFilterSettings {
    std::string Filter;
    bool Filtered;
    uint8_t Options; // bits of TFilterOptions
    bool operator==(const TFilterSettings&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TFilterSettings& S) {
    return Out << "{Filter \"" << S.Filter << "\", Filtered " << S.Filtered << ", Options "
               << int(S.Options) << "}";
}

inline TFilterOptions OptionsFromBits(uint8_t Bits) {
    TFilterOptions R;
    if (Bits & 1) {
        R = R + foCaseInsensitive;
    }
    if (Bits & 2) {
        R = R + foNoPartialCompare;
    }
    return R;
}

inline TFilterSettings SettingsOf(const TDataSet* D) {
    return {D->Filter(), D->Filtered(), D->FilterOptions().Bits()};
}

class CriteriaMode : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        Svr = new TSievoraProbe(&Owner);
        Svr->SetDataSource(Book.Source);
    }
    TScriptedDialogs Dialogs; // first in, last out: the owner's teardown may still warn
    TComponent Owner;
    TOrderBook Book{&Owner};
    TSievoraProbe* Svr = nullptr;
};
