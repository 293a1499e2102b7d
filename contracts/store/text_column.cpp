// The dictionary and arena layouts of a text column, and the move from one to the other.
#include "text_column.h"

#include "db_types.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

uint64_t NewGeneration() {
    static std::atomic<uint64_t> Next{1};
    return Next++;
}

// Most values of a column with few distinct ones are short: those are hashed from one or two
// words, which costs less than hashing them byte by byte.
size_t HashOf(std::string_view V) {
    const size_t N = V.size();
    if (N > 16) {
        return std::hash<std::string_view>{}(V);
    }
    uint64_t A = 0;
    uint64_t B = 0;
    std::memcpy(&A, V.data(), N < 8 ? N : 8);
    if (N > 8) {
        std::memcpy(&B, V.data() + N - 8, 8);
    }
    uint64_t H = (A ^ (B * 0x9E3779B97F4A7C15ull) ^ N) * 0xBF58476D1CE4E5B9ull;
    H ^= H >> 31;
    H *= 0x94D049BB133111EBull;
    return size_t(H ^ (H >> 29));
}

// A dictionary of this many values or more leaves for the arena once more than one row in
// ArenaShare holds a value of its own: codes would then save little beside the dictionary,
// and finding each value's code among so many costs more than storing its bytes.
constexpr uint32_t ArenaFrom = 65536;
constexpr size_t ArenaShare = 8;
// Values no row holds that a dictionary may keep beyond twice its rows before it is made again.
constexpr uint32_t DictionaryKeptUnused = 1024;

} // namespace

uint32_t TTextArena::Append(std::string_view Value) {
    const size_t At = Used();
    const size_t Header = Value.size() < 255 ? 1 : 5;
    if (At + Header + Value.size() > std::numeric_limits<uint32_t>::max()) {
        throw EDatabaseError("A text column cannot hold more than 4 GiB of text");
    }
    FBytes.resize(At + Header + Value.size() + Padding);
    char* P = FBytes.data() + At;
    if (Header == 1) {
        P[0] = char(Value.size());
    } else {
        const uint32_t N = uint32_t(Value.size());
        P[0] = char(255);
        std::memcpy(P + 1, &N, 4);
    }
    if (!Value.empty()) {
        std::memcpy(P + Header, Value.data(), Value.size());
    }
    std::memset(P + Header + Value.size(), 0, Padding);
    return uint32_t(At);
}

void TTextArena::Clear() {
    FBytes.assign(Padding, 0);
}

TTextColumn::TTextColumn() : FGeneration(NewGeneration()) {
    FValues.Append({}); // offset 0: the rows without a value
    StartDictionary();
}

void TTextColumn::StartDictionary() {
    FEntries.Clear();
    FEntryOffsets.assign(1, FEntries.Append({})); // code 0: the rows without a value
    FSlots.clear();
}

TTextColumn::TTextColumn(const TTextColumn& Other)
    : FRows(Other.FRows), FArena(Other.FArena), FWidth(Other.FWidth), FCodes8(Other.FCodes8),
      FCodes16(Other.FCodes16), FCodes32(Other.FCodes32), FEntries(Other.FEntries),
      FEntryOffsets(Other.FEntryOffsets), FSlots(Other.FSlots), FGeneration(NewGeneration()),
      FValues(Other.FValues), FOffsets(Other.FOffsets), FGarbage(Other.FGarbage) {}

TTextColumn& TTextColumn::operator=(const TTextColumn& Other) {
    if (this != &Other) {
        TTextColumn Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

TTextColumn::TTextColumn(TTextColumn&& Other) noexcept
    : FRows(Other.FRows), FArena(Other.FArena), FWidth(Other.FWidth),
      FCodes8(std::move(Other.FCodes8)), FCodes16(std::move(Other.FCodes16)),
      FCodes32(std::move(Other.FCodes32)), FEntries(std::move(Other.FEntries)),
      FEntryOffsets(std::move(Other.FEntryOffsets)), FSlots(std::move(Other.FSlots)),
      FGeneration(Other.FGeneration), FValues(std::move(Other.FValues)),
      FOffsets(std::move(Other.FOffsets)), FGarbage(Other.FGarbage) {
    Other.Clear();
}

TTextColumn& TTextColumn::operator=(TTextColumn&& Other) noexcept {
    if (this != &Other) {
        FRows = Other.FRows;
        FArena = Other.FArena;
        FWidth = Other.FWidth;
        FCodes8 = std::move(Other.FCodes8);
        FCodes16 = std::move(Other.FCodes16);
        FCodes32 = std::move(Other.FCodes32);
        FEntries = std::move(Other.FEntries);
        FEntryOffsets = std::move(Other.FEntryOffsets);
        FSlots = std::move(Other.FSlots);
        FGeneration = Other.FGeneration;
        FValues = std::move(Other.FValues);
        FOffsets = std::move(Other.FOffsets);
        FGarbage = Other.FGarbage;
        Other.Clear();
    }
    return *this;
}

void TTextColumn::Clear() {
    FRows = 0;
    FArena = false;
    FWidth = 1;
    FCodes8.clear();
    FCodes16.clear();
    FCodes32.clear();
    StartDictionary();
    FGeneration = NewGeneration();
    FValues.Clear();
    FValues.Append({});
    FOffsets.clear();
    FGarbage = 0;
}

void TTextColumn::Reserve(size_t Rows) {
    if (FArena) {
        FOffsets.reserve(Rows);
    } else if (FWidth == 1) {
        FCodes8.reserve(Rows);
    } else if (FWidth == 2) {
        FCodes16.reserve(Rows);
    } else {
        FCodes32.reserve(Rows);
    }
}

size_t TTextColumn::MemoryBytes() const {
    return FCodes8.capacity() + FCodes16.capacity() * 2 + FCodes32.capacity() * 4 +
           FEntries.Capacity() + FEntryOffsets.capacity() * 4 + FSlots.capacity() * 4 +
           FValues.Capacity() + FOffsets.capacity() * 4;
}

void TTextColumn::Insert(size_t At) {
    if (At == FRows) {
        Append();
        return;
    }
    if (FArena) {
        FOffsets.insert(FOffsets.begin() + ptrdiff_t(At), 0u);
    } else if (FWidth == 1) {
        FCodes8.insert(FCodes8.begin() + ptrdiff_t(At), uint8_t(0));
    } else if (FWidth == 2) {
        FCodes16.insert(FCodes16.begin() + ptrdiff_t(At), uint16_t(0));
    } else {
        FCodes32.insert(FCodes32.begin() + ptrdiff_t(At), 0u);
    }
    ++FRows;
}

void TTextColumn::Append() {
    if (FArena) {
        FOffsets.push_back(0);
    } else if (FWidth == 1) {
        FCodes8.push_back(0);
    } else if (FWidth == 2) {
        FCodes16.push_back(0);
    } else {
        FCodes32.push_back(0);
    }
    ++FRows;
}

void TTextColumn::Erase(size_t Row) {
    Erase(Row, 1);
}

void TTextColumn::Erase(size_t First, size_t Count) {
    const auto From = ptrdiff_t(First);
    const auto To = ptrdiff_t(First + Count);
    if (FArena) {
        for (size_t Row = First; Row < First + Count; ++Row) {
            FGarbage += FValues.At(FOffsets[Row]).size();
        }
        FOffsets.erase(FOffsets.begin() + From, FOffsets.begin() + To);
        FRows -= Count;
        CompactIfWasteful();
        return;
    } else if (FWidth == 1) {
        FCodes8.erase(FCodes8.begin() + From, FCodes8.begin() + To);
    } else if (FWidth == 2) {
        FCodes16.erase(FCodes16.begin() + From, FCodes16.begin() + To);
    } else {
        FCodes32.erase(FCodes32.begin() + From, FCodes32.begin() + To);
    }
    FRows -= Count;
    // A store that keeps a bounded window of rows (pages read in, old ones erased) would
    // otherwise keep every value it ever held: once the dictionary holds far more values than
    // rows, it is made again of the values the rows still hold, or, where those repeat
    // little, the column moves to the arena.
    if (EntryCount() > 2 * FRows + DictionaryKeptUnused) {
        std::vector<bool> Held(EntryCount(), false);
        size_t Distinct = 0;
        for (size_t Row = 0; Row < FRows; ++Row) {
            const uint32_t Code = CodeAt(Row);
            if (Code != 0 && !Held[Code]) {
                Held[Code] = true;
                ++Distinct;
            }
        }
        if (Distinct * ArenaShare > FRows) {
            SwitchToArena();
        } else {
            RebuildDictionary();
        }
    }
}

void TTextColumn::RebuildDictionary() {
    TTextArena Entries;
    std::swap(Entries, FEntries);
    std::vector<uint32_t> EntryOffsets;
    std::swap(EntryOffsets, FEntryOffsets);
    const auto OldEntry = [&](uint32_t Code) { return Entries.At(EntryOffsets[Code]); };
    // Codes 0 .. 255 fit the narrowest width again; the rows keep their values.
    std::vector<uint32_t> NewCode(EntryOffsets.size(), UINT32_MAX);
    NewCode[0] = 0;
    StartDictionary();
    std::vector<uint32_t> Codes(FRows);
    for (size_t Row = 0; Row < FRows; ++Row) {
        const uint32_t Old = CodeAt(Row);
        if (NewCode[Old] == UINT32_MAX) {
            NewCode[Old] = CodeOf(OldEntry(Old), false);
        }
        Codes[Row] = NewCode[Old];
    }
    const uint32_t Widest = EntryCount() - 1;
    const unsigned Width = Widest <= 0xFF ? 1 : Widest <= 0xFFFF ? 2 : 4;
    std::vector<uint8_t>().swap(FCodes8);
    std::vector<uint16_t>().swap(FCodes16);
    std::vector<uint32_t>().swap(FCodes32);
    FWidth = Width;
    if (Width == 1) {
        FCodes8.assign(Codes.begin(), Codes.end());
    } else if (Width == 2) {
        FCodes16.assign(Codes.begin(), Codes.end());
    } else {
        FCodes32 = std::move(Codes);
    }
    FGeneration = NewGeneration();
}

void TTextColumn::MoveRows(size_t From, size_t To, size_t Count) {
    const auto F = ptrdiff_t(From);
    const auto T = ptrdiff_t(To);
    const auto N = ptrdiff_t(Count);
    if (FArena) {
        // The values overwritten are no row's any more; those moved keep their bytes.
        for (size_t Row = To; Row < To + Count; ++Row) {
            FGarbage += FValues.At(FOffsets[Row]).size();
        }
        std::copy(FOffsets.begin() + F, FOffsets.begin() + F + N, FOffsets.begin() + T);
        std::fill(FOffsets.begin() + F, FOffsets.begin() + F + N, 0u);
        CompactIfWasteful();
    } else if (FWidth == 1) {
        std::copy(FCodes8.begin() + F, FCodes8.begin() + F + N, FCodes8.begin() + T);
        std::fill(FCodes8.begin() + F, FCodes8.begin() + F + N, uint8_t(0));
    } else if (FWidth == 2) {
        std::copy(FCodes16.begin() + F, FCodes16.begin() + F + N, FCodes16.begin() + T);
        std::fill(FCodes16.begin() + F, FCodes16.begin() + F + N, uint16_t(0));
    } else {
        std::copy(FCodes32.begin() + F, FCodes32.begin() + F + N, FCodes32.begin() + T);
        std::fill(FCodes32.begin() + F, FCodes32.begin() + F + N, 0u);
    }
}

void TTextColumn::Set(size_t Row, std::string_view Value) {
    if (!FArena) {
        const uint32_t Code = CodeOf(Value);
        if (!FArena) {
            SetCode(Row, Code);
            return;
        }
        // CodeOf moved the column to the arena.
    }
    const std::string_view Old = FValues.At(FOffsets[Row]);
    if (Old == Value) {
        return;
    }
    FGarbage += Old.size();
    FOffsets[Row] = FValues.Append(Value);
    CompactIfWasteful();
}

// Edits and deletes leave bytes that no row holds; once they are most of the arena (and more
// than a little), the arena is written again without them.
void TTextColumn::CompactIfWasteful() {
    if (FGarbage > (1u << 20) && FGarbage > FValues.Used() / 2) {
        Compact();
    }
}

void TTextColumn::SetBlank(size_t Row) {
    if (!FArena) {
        SetCode(Row, 0);
        return;
    }
    FGarbage += FValues.At(FOffsets[Row]).size();
    FOffsets[Row] = 0;
    CompactIfWasteful();
}

void TTextColumn::SetCode(size_t Row, uint32_t Code) {
    if (FWidth == 1) {
        FCodes8[Row] = uint8_t(Code);
    } else if (FWidth == 2) {
        FCodes16[Row] = uint16_t(Code);
    } else {
        FCodes32[Row] = Code;
    }
}

uint32_t TTextColumn::CodeOf(std::string_view Value, bool MayLeave) {
    if (FSlots.empty()) {
        Rehash(64);
    }
    const size_t Mask = FSlots.size() - 1;
    size_t Slot = HashOf(Value) & Mask;
    while (FSlots[Slot] != 0) {
        const uint32_t Code = FSlots[Slot] - 1;
        if (Entry(Code) == Value) {
            return Code;
        }
        Slot = (Slot + 1) & Mask;
    }
    const uint32_t Code = EntryCount();
    if (MayLeave && Code >= ArenaFrom && size_t(Code) * ArenaShare > FRows) {
        SwitchToArena();
        return 0;
    }
    if ((FWidth == 1 && Code > 0xFF) || (FWidth == 2 && Code > 0xFFFF)) {
        Widen();
    }
    FEntryOffsets.push_back(FEntries.Append(Value));
    FSlots[Slot] = Code + 1;
    if (FEntryOffsets.size() * 2 > FSlots.size()) {
        Rehash(FSlots.size() * 2);
    }
    return Code;
}

void TTextColumn::Rehash(size_t Slots) {
    FSlots.assign(Slots, 0);
    const size_t Mask = Slots - 1;
    for (uint32_t Code = 1; Code < EntryCount(); ++Code) {
        size_t Slot = HashOf(Entry(Code)) & Mask;
        while (FSlots[Slot] != 0) {
            Slot = (Slot + 1) & Mask;
        }
        FSlots[Slot] = Code + 1;
    }
}

void TTextColumn::Widen() {
    if (FWidth == 1) {
        FCodes16.assign(FCodes8.begin(), FCodes8.end());
        FCodes16.reserve(FCodes8.capacity());
        std::vector<uint8_t>().swap(FCodes8);
        FWidth = 2;
    } else {
        FCodes32.assign(FCodes16.begin(), FCodes16.end());
        FCodes32.reserve(FCodes16.capacity());
        std::vector<uint16_t>().swap(FCodes16);
        FWidth = 4;
    }
}

void TTextColumn::SwitchToArena() {
    std::vector<uint32_t> Offsets;
    Offsets.reserve(
        std::max({FRows, FCodes8.capacity(), FCodes16.capacity(), FCodes32.capacity()}));
    // Each distinct value is copied once; rows holding the same value share it.
    std::vector<uint32_t> Placed(EntryCount(), UINT32_MAX);
    FValues.Reserve(FEntries.Used());
    for (size_t Row = 0; Row < FRows; ++Row) {
        const uint32_t Code = CodeAt(Row);
        if (Code >= EntryCount()) {
            Offsets.push_back(0);
            continue;
        }
        if (Placed[Code] == UINT32_MAX) {
            const std::string_view V = Entry(Code);
            Placed[Code] = Code == 0 ? 0u : FValues.Append(V);
        }
        Offsets.push_back(Placed[Code]);
    }
    FOffsets = std::move(Offsets);
    std::vector<uint8_t>().swap(FCodes8);
    std::vector<uint16_t>().swap(FCodes16);
    std::vector<uint32_t>().swap(FCodes32);
    FEntries.Clear();
    std::vector<uint32_t>().swap(FEntryOffsets);
    std::vector<uint32_t>().swap(FSlots);
    FArena = true;
    FWidth = 4;
    FGeneration = NewGeneration();
}

void TTextColumn::Compact() {
    TTextArena Fresh;
    Fresh.Reserve(FValues.Used() > FGarbage ? FValues.Used() - FGarbage : 0);
    Fresh.Append({}); // offset 0: the rows without a value
    // Rows that shared a value since the move from the dictionary keep sharing it.
    std::unordered_map<uint32_t, uint32_t> Moved;
    for (uint32_t& Offset : FOffsets) {
        if (Offset != 0) {
            auto [It, New] = Moved.try_emplace(Offset, 0);
            if (New) {
                It->second = Fresh.Append(FValues.At(Offset));
            }
            Offset = It->second;
        }
    }
    FValues = std::move(Fresh);
    FGarbage = 0;
}
