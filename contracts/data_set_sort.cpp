// Ordering a dataset's visible records by one field, in memory and stably: text by its first
// eight bytes at once (a key per row), whole values only where those are equal; a column of few
// distinct texts by each value's rank, numbers as they are.
#include "data_set_private.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Eight bytes of V from From on, most significant first, zero-padded: ordering these orders
// texts that share their first From bytes as far as the eight go (a text holds no NUL, so the
// padding never ties a longer text).
uint64_t Prefix(std::string_view V, size_t From) {
    unsigned char B[8] = {};
    if (V.size() > From) {
        std::memcpy(B, V.data() + From, std::min<size_t>(8, V.size() - From));
    }
    uint64_t K = 0;
    for (unsigned char C : B) {
        K = (K << 8) | C;
    }
    return K;
}

// Rows stably ordered by Key (ascending), ties by their place in Rows.
template <class TKey, class TLess>
void StableOrder(std::vector<uint32_t>& Rows, const std::vector<TKey>& Keys, TLess Less) {
    std::vector<uint32_t> Places(Rows.size());
    std::iota(Places.begin(), Places.end(), 0u);
    std::stable_sort(Places.begin(), Places.end(),
                     [&](uint32_t A, uint32_t B) { return Less(Keys[A], Keys[B], A, B); });
    std::vector<uint32_t> Sorted(Rows.size());
    for (size_t I = 0; I < Places.size(); ++I) {
        Sorted[I] = Rows[Places[I]];
    }
    Rows.swap(Sorted);
}

void SortText(std::vector<uint32_t>& Rows, const TColumn& Col) {
    const TTextColumn& T = Col.Texts();
    if (T.IsDictionary()) {
        // Rank each distinct value once, then order the rows by rank, counting.
        std::vector<uint32_t> Codes(T.EntryCount());
        std::iota(Codes.begin(), Codes.end(), 0u);
        std::sort(Codes.begin(), Codes.end(),
                  [&](uint32_t A, uint32_t B) { return T.Entry(A) < T.Entry(B); });
        std::vector<uint32_t> Rank(T.EntryCount() + 1);
        for (size_t I = 0; I < Codes.size(); ++I) {
            Rank[Codes[I]] = static_cast<uint32_t>(I) + 1; // 0: a row without a value
        }
        std::vector<uint32_t> Start(Codes.size() + 2, 0);
        for (uint32_t R : Rows) {
            ++Start[(Col.IsNull(R) ? 0 : Rank[T.CodeAt(R)]) + 1];
        }
        std::partial_sum(Start.begin(), Start.end(), Start.begin());
        std::vector<uint32_t> Sorted(Rows.size());
        for (uint32_t R : Rows) {
            Sorted[Start[Col.IsNull(R) ? 0 : Rank[T.CodeAt(R)]]++] = R;
        }
        Rows.swap(Sorted);
        return;
    }
    // The beginning every value shares ("user", "https://") decides nothing: the keys start
    // after it.
    std::string_view Shared;
    bool First = true;
    for (uint32_t R : Rows) {
        if (Col.IsNull(R)) {
            continue;
        }
        const std::string_view V = T.At(R);
        if (First) {
            Shared = V;
            First = false;
        }
        size_t N = 0;
        const size_t Most = std::min(Shared.size(), V.size());
        while (N < Most && Shared[N] == V[N]) {
            ++N;
        }
        Shared = Shared.substr(0, N);
        if (Shared.empty()) {
            break;
        }
    }
    const size_t From = Shared.size();
    struct TKey {
        uint64_t Prefix;
        bool Null;
    };
    std::vector<TKey> Keys(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I) {
        const bool Null = Col.IsNull(Rows[I]);
        Keys[I] = {Null ? 0 : Prefix(T.At(Rows[I]), From), Null};
    }
    StableOrder(Rows, Keys, [&](const TKey& A, const TKey& B, uint32_t PA, uint32_t PB) {
        if (A.Null != B.Null) {
            return A.Null;
        }
        if (A.Prefix != B.Prefix) {
            return A.Prefix < B.Prefix;
        }
        if (A.Null) {
            return false;
        }
        const std::string_view VA = T.At(Rows[PA]);
        const std::string_view VB = T.At(Rows[PB]);
        const size_t Decided = From + 8;
        return VA.substr(std::min(Decided, VA.size())) < VB.substr(std::min(Decided, VB.size()));
    });
}

template <class TValueOf>
void SortNumbers(std::vector<uint32_t>& Rows, const TColumn& Col, TValueOf Of) {
    using TNumber = decltype(Of(0));
    std::vector<std::pair<bool, TNumber>> Keys(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I) {
        const bool Null = Col.IsNull(Rows[I]);
        Keys[I] = {!Null, Null ? TNumber() : Of(Rows[I])};
    }
    StableOrder(Rows, Keys, [](const auto& A, const auto& B, uint32_t, uint32_t) { return A < B; });
}

} // namespace

void TDataSet::SetSortOrder(const std::string& FieldName, bool Descending) {
    if (!FieldName.empty()) {
        const TField* F = FindField(FieldName);
        if (!F || F->FieldKind() != fkData) {
            DatabaseError("Field '" + FieldName + "' is no data field to order by", this);
        }
    }
    if (!Active()) {
        StoreSortOrder(FieldName, Descending);
        return;
    }
    CheckBrowseMode();
    StoreSortOrder(FieldName, Descending);
    RefilterAndGoFirst();
}

void TDataSet::SortVisibleRows() {
    const TField* F = FindField(FSortField);
    if (!F || F->StoreColumn() < 0) {
        return;
    }
    const TColumn& Col = FStore.Column(static_cast<size_t>(F->StoreColumn()));
    std::vector<uint32_t>& Rows = P->Visible;
    switch (Col.Class()) {
    case TStorageClass::scText:
        SortText(Rows, Col);
        break;
    case TStorageClass::scInteger:
        SortNumbers(Rows, Col, [&](uint32_t R) { return Col.Ints()[R]; });
        break;
    case TStorageClass::scFloat:
        SortNumbers(Rows, Col, [&](uint32_t R) { return Col.Floats()[R]; });
        break;
    }
    if (FSortDescending) {
        // Descending, ties still in the records' own order: reverse, then each run of equal
        // values back again.
        std::reverse(Rows.begin(), Rows.end());
        const auto Same = [&](uint32_t A, uint32_t B) {
            if (Col.IsNull(A) || Col.IsNull(B)) {
                return Col.IsNull(A) && Col.IsNull(B);
            }
            switch (Col.Class()) {
            case TStorageClass::scText:
                return Col.Texts().At(A) == Col.Texts().At(B);
            case TStorageClass::scInteger:
                return Col.Ints()[A] == Col.Ints()[B];
            default:
                return Col.Floats()[A] == Col.Floats()[B];
            }
        };
        for (auto It = Rows.begin(); It != Rows.end();) {
            auto End = It + 1;
            while (End != Rows.end() && Same(*It, *End)) {
                ++End;
            }
            std::reverse(It, End);
            It = End;
        }
    }
}
