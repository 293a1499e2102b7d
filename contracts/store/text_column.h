// A column of text values without a string object per value: while the column has few distinct
// values, a dictionary of them with a 1-, 2- or 4-byte code per row (the width grows as the
// column fills); once it has many and they repeat little, a byte arena with an offset per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Append-only bytes holding values one after another, each as a length and its bytes. Eight
// zero bytes always follow the last value, so that eight bytes can be read at any value's
// start whatever its length.
class TTextArena {
  public:
    TTextArena() { Clear(); }
    // Adds Value and returns its offset; throws EDatabaseError past 4 GiB.
    uint32_t Append(std::string_view Value);
    std::string_view At(uint32_t Offset) const { return Decode(FBytes.data() + Offset); }
    const char* Data() const { return FBytes.data(); }
    size_t Used() const { return FBytes.size() - Padding; }
    size_t Capacity() const { return FBytes.capacity(); }
    void Clear();
    void Reserve(size_t Bytes) { FBytes.reserve(Bytes + Padding); }

    // The value stored at P: one length byte below 255, else 255 and a 4-byte length.
    static std::string_view Decode(const char* P) {
        const uint8_t L = uint8_t(P[0]);
        if (L < 255) {
            return {P + 1, L};
        }
        uint32_t N;
        std::memcpy(&N, P + 1, 4);
        return {P + 5, N};
    }

  private:
    static constexpr size_t Padding = 8;
    std::vector<char> FBytes;
};

class TTextColumn {
  public:
    TTextColumn();
    // A copy is a column of its own: filters that cached what its codes mean see it as new.
    TTextColumn(const TTextColumn& Other);
    TTextColumn& operator=(const TTextColumn& Other);
    TTextColumn(TTextColumn&& Other) noexcept;
    TTextColumn& operator=(TTextColumn&& Other) noexcept;

    size_t Size() const { return FRows; }
    // The value of Row; valid until the column next changes.
    std::string_view At(size_t Row) const {
        if (FArena) {
            return FValues.At(FOffsets[Row]);
        }
        return Entry(CodeAt(Row));
    }
    void Set(size_t Row, std::string_view Value);
    // Makes Row a row without a value (a null one in the store): code 0, arena offset 0.
    void SetBlank(size_t Row);
    // Inserts a row without a value before At (At == Size appends).
    void Insert(size_t At);
    void Append(); // Insert at the end
    void Erase(size_t Row);
    // Erases rows First .. First + Count - 1 in one move of the rows after them.
    void Erase(size_t First, size_t Count);
    // Rows To .. To + Count - 1 take the values of rows From .. (not overlapping them), which
    // are left without a value.
    void MoveRows(size_t From, size_t To, size_t Count);
    void Clear(); // no rows, and a new empty dictionary
    void Reserve(size_t Rows);
    // Bytes held, from the capacities of the vectors.
    size_t MemoryBytes() const;

    // The dictionary layout: codes per row and the distinct values they stand for. Codes stay
    // as they are while Generation stays the same; values are only ever added to the end.
    // Code 0 stands for a row without a value and reads as empty; no value set by Set has it,
    // an empty one included, so that a filter can leave out null rows by their code alone.
    bool IsDictionary() const { return !FArena; }
    unsigned CodeWidth() const { return FWidth; }
    const uint8_t* Codes8() const { return FCodes8.data(); }
    const uint16_t* Codes16() const { return FCodes16.data(); }
    const uint32_t* Codes32() const { return FCodes32.data(); }
    uint32_t CodeAt(size_t Row) const {
        return FWidth == 1 ? FCodes8[Row] : FWidth == 2 ? FCodes16[Row] : FCodes32[Row];
    }
    uint32_t EntryCount() const { return uint32_t(FEntryOffsets.size()); }
    // The value of Code; an empty one for a code that stands for nothing yet.
    std::string_view Entry(uint32_t Code) const {
        return Code < FEntryOffsets.size() ? FEntries.At(FEntryOffsets[Code]) : std::string_view();
    }
    uint64_t Generation() const { return FGeneration; }

    // The arena layout: an offset per row into the bytes, read with TTextArena::Decode.
    const uint32_t* Offsets() const { return FOffsets.data(); }
    const char* ArenaData() const { return FValues.Data(); }

  private:
    // Finds or adds; may widen, and (MayLeave) leave the dictionary for the arena.
    uint32_t CodeOf(std::string_view Value, bool MayLeave = true);
    // The dictionary made again of the values the rows hold (new codes, a new Generation).
    void RebuildDictionary();
    void SetCode(size_t Row, uint32_t Code);
    void Widen();
    void Rehash(size_t Slots);
    void SwitchToArena();
    void StartDictionary();
    void Compact();
    void CompactIfWasteful();

    size_t FRows = 0;
    bool FArena = false;
    // Dictionary.
    unsigned FWidth = 1;
    std::vector<uint8_t> FCodes8;
    std::vector<uint16_t> FCodes16;
    std::vector<uint32_t> FCodes32;
    TTextArena FEntries;
    std::vector<uint32_t> FEntryOffsets; // code -> offset in FEntries
    std::vector<uint32_t> FSlots;        // open addressing: code + 1, 0 for a free slot
    uint64_t FGeneration;
    // Arena.
    TTextArena FValues;
    std::vector<uint32_t> FOffsets;
    size_t FGarbage = 0; // bytes of values that no row holds any more
};
