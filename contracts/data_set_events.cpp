// What a dataset tells its data sources: DataEvent, and DisableControls/EnableControls, which
// hold the events back and send one refresh at the end.
#include "data_set_private.h"

#include "data_source.h"

#include <algorithm>

void TDataSet::DisableControls() {
    if (FDisableCount++ == 0) {
        P->DisableState = FState;
        P->DisabledActive = false;
        P->DisabledLayout = false;
    }
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) {
        return;
    }
    if (--FDisableCount > 0) {
        return;
    }
    // One refresh for everything that happened meanwhile.
    bool ActiveFlip =
        (P->DisableState == dsInactive) != (FState == dsInactive) || P->DisabledActive;
    if (ActiveFlip) {
        DataEvent(deActiveChange);
    } else {
        if (P->DisabledLayout) {
            DataEvent(deLayoutChange);
        }
        if (FState != P->DisableState) {
            DataEvent(deUpdateState);
        }
    }
    if (Active()) {
        DataEvent(deDataSetChange);
    }
}

void TDataSet::AddDataSource(TDataSource* Source) {
    if (Source && std::find(P->Sources.begin(), P->Sources.end(), Source) == P->Sources.end()) {
        P->Sources.push_back(Source);
    }
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
    P->Sources.erase(std::remove(P->Sources.begin(), P->Sources.end(), Source), P->Sources.end());
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
    if (FDisableCount > 0 && Event != deUpdateRecord) {
        // Pending text is still collected (nothing typed may be lost); the rest waits for the
        // final EnableControls.
        if (Event == deActiveChange) {
            P->DisabledActive = true;
        } else if (Event == deLayoutChange) {
            P->DisabledLayout = true;
        }
        return;
    }
    if (P->Sources.empty()) {
        return;
    }
    std::vector<TDataSource*> Sources = P->Sources;
    for (TDataSource* S : Sources) {
        if (std::find(P->Sources.begin(), P->Sources.end(), S) != P->Sources.end()) {
            S->DataEvent(Event, Info);
        }
    }
}
