// The record store gives back exactly what was written: seeded random inserts, deletes, edits
// and nulls against a plain model, while text columns move from 1- to 2-byte dictionary codes
// and from the dictionary to the arena, with values of every length, and runs of rows deleted
// at once.
#include "record_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using TCell = std::optional<TValue>; // nothing: null

class TModel {
  public:
    explicit TModel(std::vector<TStorageClass> Classes) : FClasses(std::move(Classes)) {
        Store.Reset(FClasses);
    }
    void Insert(size_t At) {
        Store.InsertRow(At);
        Rows.insert(Rows.begin() + ptrdiff_t(At), std::vector<TCell>(FClasses.size()));
    }
    void Delete(size_t Row) {
        Store.DeleteRow(Row);
        Rows.erase(Rows.begin() + ptrdiff_t(Row));
    }
    void DeleteRange(size_t First, size_t Count) {
        Store.DeleteRows(First, Count);
        Rows.erase(Rows.begin() + ptrdiff_t(First), Rows.begin() + ptrdiff_t(First + Count));
    }
    void Set(size_t Row, size_t Col, TCell V) {
        if (V) {
            Store.Set(Row, Col, *V);
        } else {
            Store.Set(Row, Col, TValue{});
        }
        Rows[Row][Col] = std::move(V);
    }
    // Every cell read back both ways, Get and the typed readers.
    void Verify(const std::string& When) const {
        ASSERT_EQ(Store.RowCount(), Rows.size()) << When;
        for (size_t R = 0; R < Rows.size(); ++R) {
            for (size_t C = 0; C < FClasses.size(); ++C) {
                const TCell& Want = Rows[R][C];
                ASSERT_EQ(Store.IsNull(R, C), !Want) << When << " row " << R << " col " << C;
                if (!Want) {
                    ASSERT_TRUE(IsNullValue(Store.Get(R, C)));
                    continue;
                }
                ASSERT_EQ(Store.Get(R, C), *Want) << When << " row " << R << " col " << C;
                if (FClasses[C] == TStorageClass::scText) {
                    ASSERT_EQ(Store.TextAt(R, C), std::get<std::string>(*Want));
                }
            }
        }
    }
    TRecordStore Store;
    std::vector<std::vector<TCell>> Rows;

  private:
    std::vector<TStorageClass> FClasses;
};

// Texts of lengths around the encoding's limits, with bytes of every value, an empty one
// (which is not a null) and some beyond ASCII.
std::string RandomText(std::mt19937& Rng, uint32_t Pool) {
    const uint32_t Pick = Rng() % Pool;
    switch (Rng() % 16) {
    case 0:
        return std::string();
    case 1:
        return std::string(254 + Rng() % 4, char('a' + Pick % 26));
    case 2: {
        std::string S(1 + Rng() % 12, '\0');
        for (char& C : S) {
            C = char(Rng());
        }
        return S;
    }
    case 3:
        return std::string("Müller ").append(std::to_string(Pick));
    default:
        return std::string("v").append(std::to_string(Pick));
    }
}

TEST(RecordStore, RandomEditsReadBackAsWrittenThroughEveryTextLayout) {
    TModel M({TStorageClass::scInteger, TStorageClass::scText, TStorageClass::scFloat,
              TStorageClass::scText});
    std::mt19937 Rng(424242);
    auto RandomCell = [&](size_t Col, uint32_t Pool) -> TCell {
        if (Rng() % 7 == 0) {
            return std::nullopt;
        }
        switch (Col) {
        case 0:
            return TValue(int64_t(Rng()) - int64_t(1u << 31));
        case 2:
            return TValue(double(Rng()) / 7);
        default:
            return TValue(RandomText(Rng, Pool));
        }
    };
    auto Edit = [&](int Count, uint32_t Pool) {
        for (int I = 0; I < Count; ++I) {
            const unsigned Op = Rng() % 10;
            if (Op < 2 || M.Rows.empty()) {
                M.Insert(Rng() % (M.Rows.size() + 1));
            } else if (Op < 3) {
                M.Delete(Rng() % M.Rows.size());
            } else if (Op < 4) {
                // A run of rows deleted at once, as a paged reader drops a page.
                const size_t First = Rng() % M.Rows.size();
                M.DeleteRange(First, Rng() % (std::min<size_t>(M.Rows.size() - First, 9) + 1));
            } else {
                const size_t Col = Rng() % 4;
                // Column 3 keeps to a few values, so that it stays a dictionary.
                M.Set(Rng() % M.Rows.size(), Col, RandomCell(Col, Col == 3 ? 40 : Pool));
            }
        }
    };
    // A few distinct values: 1-byte codes.
    Edit(3000, 100);
    M.Verify("few values");
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    EXPECT_EQ(M.Store.Column(1).Texts().CodeWidth(), 1u);
    // More than 256: 2-byte codes.
    Edit(3000, 5000);
    M.Verify("hundreds of values");
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    EXPECT_EQ(M.Store.Column(1).Texts().CodeWidth(), 2u);
    // Rows of new values appended as a reader loads them, until column 1 leaves the dictionary.
    for (uint32_t I = 0; I < 80000; ++I) {
        const size_t Row = M.Store.AppendRow();
        M.Rows.emplace_back(4);
        M.Set(Row, 1, TValue(std::string("distinct ").append(std::to_string(I))));
        if (I % 3 == 0) {
            M.Set(Row, 3, TValue(std::string("few ") + char('a' + I % 20)));
        }
    }
    M.Verify("loaded");
    ASSERT_FALSE(M.Store.Column(1).Texts().IsDictionary());
    ASSERT_TRUE(M.Store.Column(3).Texts().IsDictionary());
    // Edits in the arena, long values among them, enough to make it compact itself.
    Edit(6000, 1000000);
    for (int I = 0; I < 6000; ++I) {
        M.Set(Rng() % M.Rows.size(), 1, TValue(std::string(300, char('A' + I % 26))));
    }
    M.Verify("arena edits");
    // A run reaching past the last row is refused and changes nothing.
    EXPECT_THROW(M.Store.DeleteRows(M.Rows.size() - 2, 3), EDatabaseError);
    M.Verify("refused run");
    // Rewriting a few rows again and again leaves bytes no row holds; the arena drops them
    // instead of growing by all that was ever written (6 MB here).
    const size_t Before = M.Store.Column(1).Texts().MemoryBytes();
    for (int I = 0; I < 20000; ++I) {
        M.Set(size_t(I % 10), 1, TValue(std::string(300, char('a' + I % 26))));
    }
    EXPECT_LT(M.Store.Column(1).Texts().MemoryBytes(), Before + (3u << 20));
    M.Verify("rewrites");
    // A copy is independent of its original.
    TRecordStore Copy = M.Store;
    M.Set(0, 1, TValue(std::string("changed")));
    M.Set(1, 3, TValue(std::string("changed too")));
    EXPECT_NE(Copy.Get(0, 1), M.Store.Get(0, 1));
    M.Verify("after the copy");
    // Cleared, the columns start again as dictionaries.
    M.Store.Clear();
    M.Rows.clear();
    ASSERT_TRUE(M.Store.Column(1).Texts().IsDictionary());
    Edit(2000, 50);
    M.Verify("after Clear");
}

} // namespace
