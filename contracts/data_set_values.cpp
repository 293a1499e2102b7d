// Reading values from a dataset: the current record, any visible record by number (for grids)
// and the calculated fields, which OnCalcFields sets for the record being read.
#include "data_set_private.h"

#include "value_format.h"

#include <algorithm>

namespace {

// A looked-up value in the form of the lookup field's type.
TValue ConvertForField(const TValue& V, TFieldType To, TFieldType From) {
    // A null, or a value whose storage class already fits, passes unchanged. Other values go
    // through text: an integer 42 shown by a text field becomes "42", and the text "42" is parsed
    // for an integer field.
    if (IsNullValue(V) || StorageClassOf(To) == StorageClassOf(From)) {
        return V;
    }
    std::string Text = FormatValue(From, V);
    if (StorageClassOf(To) == TStorageClass::scText) {
        return Text;
    }
    try {
        // Text that does not parse as the target type, such as "abc" for an integer field, gives a
        // null value instead of an exception in the middle of a read.
        return ParseValue(To, Text);
    } catch (const EConvertError&) {
        return {};
    }
}

} // namespace

// The order of the sources matters. ReadCtx comes first so that a field read inside OnCalcFields
// belongs to the record being calculated, which in a grid is often not the one at the cursor. Then
// come the edit buffer and the stored row at the cursor.
TValue TDataSet::FieldValue(const TField* Field) const {
    if (!Field || !Active()) {
        return {};
    }
    TRowRef Ref;
    if (P->ReadCtx) {
        Ref = *P->ReadCtx;
    } else if (FState == dsEdit || FState == dsInsert) {
        Ref.Buffer = &P->Buffer;
        // An edited record keeps its store row beside the buffer, because RowHoldsNull still asks
        // the store about it. A new record has no row yet.
        Ref.StoreRow = FState == dsEdit ? P->VisToStore(size_t(P->Cur)) : DataSetNoRow;
    } else if (P->Cur >= 0) {
        Ref.StoreRow = P->VisToStore(size_t(P->Cur));
    } else {
        return {};
    }
    return TDataSetAccess::RowValue(this, FStore, Ref, Field);
}

// Holds the values of one record at a time: reading several calculated fields of the same record
// runs the handler once, and moving to another row, switching between buffer and store, or a
// changed Mods runs it again.
TValue TDataSetAccess::CalcValue(const TDataSet* D, const TRecordStore&, const TRowRef& Ref,
                                 const TField* F) {
    TDataSet::TPrivate& Pv = *D->P;
    int Index = F->Index();
    if (Index < 0) {
        return {};
    }
    bool IsBuffer = Ref.Buffer != nullptr;
    // Tested before the cache, so a calculated field read by the handler cannot start the handler
    // again.
    if (Pv.InCalc) {
        // Inside OnCalcFields: what has been set so far for the record being calculated.
        return size_t(Index) < Pv.CalcValues.size() ? Pv.CalcValues[Index] : TValue{};
    }
    if (!Pv.CalcValid || Pv.CalcBuffer != IsBuffer || Pv.CalcRow != Ref.StoreRow ||
        Pv.CalcStamp != Pv.Mods || Pv.CalcValues.size() != size_t(D->FieldCount())) {
        Pv.CalcValues.assign(D->FieldCount(), TValue{});
        Pv.CalcValid = true;
        Pv.CalcBuffer = IsBuffer;
        Pv.CalcRow = Ref.StoreRow;
        Pv.CalcStamp = Pv.Mods;
        if (D->OnCalcFields()) {
            TRowRef Ctx = Ref;
            const TRowRef* SavedCtx = Pv.ReadCtx;
            // ReadCtx points at the local Ctx. Restore is declared after Ctx and so is destroyed
            // before it, on an exception too, which leaves no dangling pointer behind.
            Pv.ReadCtx = &Ctx;
            Pv.InCalc = true;
            struct TRestore {
                TDataSet::TPrivate& Pv;
                const TRowRef* Saved;
                ~TRestore() {
                    Pv.ReadCtx = Saved;
                    Pv.InCalc = false;
                }
            } Restore{Pv, SavedCtx};
            try {
                D->OnCalcFields()(const_cast<TDataSet*>(D));
            } catch (...) {
                // The cache was marked valid before the handler ran; without this reset, the
                // half-filled values would be served on the next read.
                Pv.CalcValid = false;
                throw;
            }
        }
    }
    return size_t(Index) < Pv.CalcValues.size() ? Pv.CalcValues[Index] : TValue{};
}

TValue TDataSetAccess::RowValue(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                                const TField* Field) {
    switch (Field->FieldKind()) {
    case fkData: {
        int Col = Field->StoreColumn();
        if (Col < 0) {
            return {};
        }
        // The buffer wins over the store row, since both are set while a record is edited.
        if (Ref.Buffer) {
            return size_t(Col) < Ref.Buffer->size() ? (*Ref.Buffer)[Col] : TValue{};
        }
        if (Ref.StoreRow >= Store.RowCount() || size_t(Col) >= Store.ColumnCount()) {
            return {};
        }
        return Store.Get(Ref.StoreRow, Col);
    }
    case fkLookup: {
        TDataSet* L = Field->LookupDataSet();
        if (!L || !L->Active()) {
            return {};
        }
        const std::vector<TField*>& KeyFields = TDataSetAccess::KeyFieldsOf(D, Field);
        if (KeyFields.empty()) {
            return {};
        }
        // One key (the usual case) needs no allocation.
        TValue Single;
        std::vector<TValue> Many;
        TValue* Keys = &Single;
        if (KeyFields.size() > 1) {
            Many.resize(KeyFields.size());
            Keys = Many.data();
        }
        for (size_t I = 0; I < KeyFields.size(); ++I) {
            TField* K = KeyFields[I];
            // A field naming itself as its key would recurse here without end.
            if (!K || K == Field) {
                return {};
            }
            // Keys are read through the same Ref, so a lookup follows a key changed in the edit
            // buffer before it is posted. A key may itself be a lookup or calculated field.
            Keys[I] = TDataSetAccess::RowValue(D, Store, Ref, K);
            if (IsNullValue(Keys[I])) {
                return {};
            }
        }
        TLookupIndex* Ix = nullptr;
        size_t Row =
            TDataSetAccess::LookupRow(L, Field->LookupKeyFields(), Keys, KeyFields.size(), &Ix);
        if (Row == DataSetNoRow) {
            return {};
        }
        TField* R = nullptr;
        // Result fields are remembered by name in the index, so FindField runs only on the first
        // read of each name.
        for (auto& [Name, F] : Ix->Results) {
            if (Name == Field->LookupResultField()) {
                R = F;
                break;
            }
        }
        if (!R) {
            R = L->FindField(Field->LookupResultField());
            if (!R) {
                return {};
            }
            Ix->Results.emplace_back(Field->LookupResultField(), R);
        }
        TRowRef LRef;
        // Row is already a store row, so it needs no VisToStore, and the cursor of L stays where
        // it is. With no buffer set, edits pending in L are not seen.
        LRef.StoreRow = Row;
        TValue V = TDataSetAccess::RowValue(L, L->Store(), LRef, R);
        return ConvertForField(V, Field->DataType(), R->DataType());
    }
    case fkCalculated:
        return TDataSetAccess::CalcValue(D, Store, Ref, Field);
    }
    return {};
}

// Turns a 1-based display number into a store row. With a new record pending at InsertPos 2, RecNo
// 3 has no row, and RecNo 5 (index 4) steps back to visible record 3.
size_t TDataSet::StoreRowOf(int RecNo) const {
    if (!Active()) {
        return DataSetNoRow;
    }
    int D = RecNo - 1;
    // HasShown takes the index before the step back below, as it allows for the pending record
    // itself.
    if (D < 0 || !P->HasShown(FStore, FState == dsInsert, D)) {
        return DataSetNoRow;
    }
    if (FState == dsInsert) {
        if (D == P->InsertPos) {
            return DataSetNoRow;
        }
        if (D > P->InsertPos) {
            --D;
        }
    }
    return P->VisToStore(size_t(D));
}

TValue TDataSet::ValueAt(int RecNo, const TField* Field) const {
    if (!Active() || !Field) {
        return {};
    }
    // A foreign field raises here, whereas HoldsNullAt just answers false for one.
    if (Field->DataSet() != this) {
        DatabaseError("Field '" + Field->FieldName() + "' is not a field of this dataset", this);
    }
    TRowRef Ref;
    if (!TDataSetAccess::RowAt(this, RecNo, Ref)) {
        return {};
    }
    return TDataSetAccess::RowValue(this, FStore, Ref, Field);
}

bool TDataSetAccess::RowAt(const TDataSet* DS, int RecNo, TRowRef& Ref) {
    const TDataSet::TPrivate& Pv = *DS->P;
    const TDataSetState State = DS->FState;
    int D = RecNo - 1;
    if (D < 0 || !Pv.HasShown(DS->FStore, State == dsInsert, D)) {
        return false;
    }
    // The record under edit is read from the buffer, so a grid shows unposted values in its row
    // while the others come from the store.
    if ((State == dsEdit || State == dsInsert) && D == Pv.Cur) {
        Ref.Buffer = &Pv.Buffer;
        Ref.StoreRow = State == dsEdit ? Pv.VisToStore(size_t(D)) : DataSetNoRow;
    } else {
        if (State == dsInsert && D > Pv.InsertPos) {
            --D;
        }
        Ref.StoreRow = Pv.VisToStore(size_t(D));
    }
    return true;
}

// RowValue gives a null value for an empty text as well as for NULL; this tells the two apart by
// asking the store.
bool TDataSetAccess::RowHoldsNull(const TDataSet* D, const TRecordStore& Store, const TRowRef& Ref,
                                  const TField* Field) {
    if (!IsNullValue(RowValue(D, Store, Ref, Field))) {
        return false;
    }
    switch (Field->FieldKind()) {
    case fkData: {
        const int Col = Field->StoreColumn();
        // DataSetNoRow is the largest size_t, so a record being inserted fails the first test and
        // its blank value counts as NULL.
        const bool Stored =
            Ref.StoreRow < Store.RowCount() && Col >= 0 && size_t(Col) < Store.ColumnCount();
        // Being edited, an empty text left as it was is still one (the post leaves it); a
        // value cleared is NULL, as the post writes it.
        return !Stored || !Store.IsEmptyText(Ref.StoreRow, size_t(Col));
    }
    case fkLookup: {
        // NULL where its keys are; a key that finds nothing, or an empty one, is not.
        const std::vector<TField*>& Keys = KeyFieldsOf(D, Field);
        // all_of is true for an empty list, hence the check before it. With two keys, one blank
        // and one filled, the answer is false.
        return !Keys.empty() && std::all_of(Keys.begin(), Keys.end(), [&](const TField* K) {
            return K && K != Field && RowHoldsNull(D, Store, Ref, K);
        });
    }
    case fkCalculated:
        break;
    }
    // A blank calculated value is not reported as NULL.
    return false;
}

// False also covers a closed dataset and a record that does not exist, so it does not prove that
// there is a value.
bool TDataSet::HoldsNullAt(int RecNo, const TField* Field) const {
    if (!Active() || !Field || Field->DataSet() != this) {
        return false;
    }
    TRowRef Ref;
    return TDataSetAccess::RowAt(this, RecNo, Ref) &&
           TDataSetAccess::RowHoldsNull(this, FStore, Ref, Field);
}

std::string TDataSet::TextAt(int RecNo, const TField* Field) const {
    // Stored text is returned directly, without building a TValue or calling FormatText. The
    // record being edited or inserted is excluded, because the store does not hold its pending
    // text.
    if (Field && Field->FieldKind() == fkData && Field->DataSet() == this &&
        StorageClassOf(Field->DataType()) == TStorageClass::scText && Field->StoreColumn() >= 0 &&
        !((FState == dsEdit || FState == dsInsert) && RecNo - 1 == P->Cur)) {
        size_t Row = StoreRowOf(RecNo);
        if (Row == DataSetNoRow) {
            return {};
        }
        const size_t Col = size_t(Field->StoreColumn());
        return FStore.IsNull(Row, Col) ? std::string() : std::string(FStore.TextAt(Row, Col));
    }
    if (!Field) {
        return {};
    }
    // A field of another dataset also ends up here, and ValueAt raises for it if this dataset is
    // open.
    return Field->FormatText(ValueAt(RecNo, Field));
}
