// Ordering a dataset's records by a field, checked against a plain model: seeded random tables
// (texts sharing long beginnings, few or many distinct values, blanks and empty texts, numbers),
// random orders, filters, deletions and inserts, each compared with std::stable_sort of the
// model's records.
#include "field.h"
#include "mem_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

namespace {

struct TRow {
    int Id;
    std::optional<std::string> Text;
    std::optional<double> Number;
};

std::optional<std::string> RandomText(std::mt19937& R, bool FewValues, const std::string& Start) {
    if (R() % 8 == 0) {
        return std::nullopt;
    }
    if (FewValues) {
        // An empty text set through a field is a blank one, as the model has it.
        static const char* const Words[] = {"b", "a", "Zebra", "zebra", "Émile", "a"};
        return std::string(Words[R() % 6]);
    }
    // A beginning some (or all) values share, longer than eight bytes, so that whole values
    // decide.
    std::string T = Start + (R() % 2 ? "prefix-shared-" : "");
    for (int I = 0, N = 1 + static_cast<int>(R() % 12); I < N; ++I) {
        T += static_cast<char>('a' + R() % 3);
    }
    return T;
}

// Whether model row A stands before B ordered by the text (Text) or the number column.
bool Before(const TRow& A, const TRow& B, bool ByText) {
    if (ByText) {
        return A.Text < B.Text; // nullopt first, then by bytes
    }
    return A.Number < B.Number;
}

class SortModel : public ::testing::Test {
  protected:
    void Make(std::mt19937& R, int Rows, bool FewValues, const std::string& Start) {
        Owner = std::make_unique<TComponent>(nullptr);
        Table = new TkbmMemTable(Owner.get());
        Table->FieldDefs().Add("Id", ftInteger);
        Table->FieldDefs().Add("Word", ftString, 0, false);
        Table->FieldDefs().Add("Amount", ftFloat);
        Table->CreateTable();
        Table->Open();
        Model.clear();
        for (int I = 0; I < Rows; ++I) {
            TRow Row{I, RandomText(R, FewValues, Start),
                     R() % 9 == 0 ? std::nullopt : std::optional<double>(double(R() % 40) / 4)};
            Append(Row);
        }
    }
    void Append(const TRow& Row) {
        Table->Append();
        Table->FieldByName("Id")->SetAsInteger(Row.Id);
        if (Row.Text) {
            Table->FieldByName("Word")->SetValue(TValue(*Row.Text));
        }
        if (Row.Number) {
            Table->FieldByName("Amount")->SetAsFloat(*Row.Number);
        }
        Table->Post();
        Model.push_back(Row);
    }
    // The ids in the dataset's order, read as a grid reads them.
    std::vector<int> Shown() const {
        std::vector<int> Ids;
        const TField* Id = Table->FieldByName("Id");
        for (int N = 1; N <= Table->RecordCount(); ++N) {
            Ids.push_back(static_cast<int>(std::get<int64_t>(Table->ValueAt(N, Id))));
        }
        return Ids;
    }
    std::unique_ptr<TComponent> Owner;
    TkbmMemTable* Table = nullptr;
    std::vector<TRow> Model; // in the table's own order
};

TEST_F(SortModel, OrdersAsStableSortOfTheModelThroughFiltersDeletesAndInserts) {
    for (unsigned Seed = 1; Seed <= 40; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::mt19937 R(Seed);
        Make(R, 50 + static_cast<int>(R() % 400), Seed % 2 == 0,
             Seed % 3 == 0 ? "every value begins so " : "");
        for (int Step = 0; Step < 12; ++Step) {
            const bool ByText = R() % 2;
            const bool Descending = R() % 2;
            const bool Filtered = R() % 3 == 0;
            Table->SetFiltered(false);
            Table->SetFilter(Filtered ? "[Amount] > 3" : "");
            Table->SetFiltered(Filtered);
            Table->SetSortOrder(ByText ? "Word" : "Amount", Descending);
            std::vector<TRow> Expected;
            for (const TRow& Row : Model) {
                if (!Filtered || (Row.Number && *Row.Number > 3)) {
                    Expected.push_back(Row);
                }
            }
            std::stable_sort(Expected.begin(), Expected.end(), [&](const TRow& A, const TRow& B) {
                return Descending ? Before(B, A, ByText) : Before(A, B, ByText);
            });
            std::vector<int> Ids;
            for (const TRow& Row : Expected) {
                Ids.push_back(Row.Id);
            }
            ASSERT_EQ(Shown(), Ids) << (ByText ? "Word" : "Amount") << (Descending ? " desc" : "");
            if (Ids.empty()) {
                continue;
            }
            // A record deleted leaves its place; one inserted stands where it was inserted.
            const int At = static_cast<int>(R() % Ids.size());
            Table->SetRecNo(At + 1);
            Table->Delete();
            Model.erase(std::find_if(Model.begin(), Model.end(),
                                     [&](const TRow& Row) { return Row.Id == Ids[At]; }));
            Ids.erase(Ids.begin() + At);
            ASSERT_EQ(Shown(), Ids) << "after deleting";
            if (!Ids.empty() && !Filtered) {
                const int NewId = 100000 + Step;
                const int Where = static_cast<int>(R() % Ids.size());
                Table->SetRecNo(Where + 1);
                Table->Insert();
                Table->FieldByName("Id")->SetAsInteger(NewId);
                Table->Post();
                // In the table's own order it precedes the record it was inserted before.
                Model.insert(std::find_if(Model.begin(), Model.end(),
                                          [&](const TRow& Row) { return Row.Id == Ids[Where]; }),
                             {NewId, std::nullopt, std::nullopt});
                Ids.insert(Ids.begin() + Where, NewId);
                ASSERT_EQ(Shown(), Ids) << "after inserting";
            }
        }
        // Back to the table's own order.
        Table->SetFiltered(false);
        Table->SetSortOrder("", false);
        std::vector<int> Own;
        for (const TRow& Row : Model) {
            Own.push_back(Row.Id);
        }
        EXPECT_EQ(Shown(), Own);
    }
}

} // namespace
