// Fuzz target: reading and printing values of every field type. Text that reads back must
// print in a form that reads back to the same value; a field refuses text only with the
// conversion error and keeps its value; printing any stored bit pattern raises nothing but
// the conversion error.
#include "field.h"
#include "mem_table.h"
#include "value_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const TFieldType Types[] = {ftString, ftSmallint, ftInteger, ftWord,     ftBoolean,
                            ftFloat,  ftCurrency, ftBCD,     ftDate,     ftTime,
                            ftDateTime, ftBytes,  ftAutoInc, ftMemo,     ftBlob,
                            ftLargeint};
constexpr size_t TypeCount = sizeof Types / sizeof Types[0];

[[noreturn]] void Finding(const char* What, TFieldType Type, const std::string& Text) {
    std::fprintf(stderr, "value fuzz: %s for %s '%s'\n", What, FieldTypeName(Type), Text.c_str());
    std::abort();
}

bool SameValue(const TValue& A, const TValue& B) {
    const auto* DA = std::get_if<double>(&A);
    const auto* DB = std::get_if<double>(&B);
    if (DA && DB) {
        return *DA == *DB || (std::isnan(*DA) && std::isnan(*DB));
    }
    return A == B;
}

// A one-field table in insert state per type, made once.
TField* FieldOf(size_t TypeIndex) {
    static TkbmMemTable* Tables[TypeCount] = {};
    TkbmMemTable*& T = Tables[TypeIndex];
    if (!T) {
        T = new TkbmMemTable(nullptr);
        T->FieldDefs().Add("Value", Types[TypeIndex], 40);
        T->CreateTable();
        T->Open();
        T->Insert();
    }
    return T->Fields(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const size_t TypeIndex = Data[0] % TypeCount;
    const TFieldType Type = Types[TypeIndex];
    const std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);

    // Text to value and back.
    TValue V;
    bool Read = true;
    try {
        V = ParseValue(Type, Text);
    } catch (const EConvertError&) {
        Read = false;
    }
    if (Read) {
        std::string Printed;
        try {
            Printed = FormatValue(Type, V);
        } catch (const EConvertError&) {
            Finding("a value read from text does not print", Type, Text);
        }
        TValue Again;
        try {
            Again = ParseValue(Type, Printed);
        } catch (const EConvertError&) {
            Finding("the printed form does not read back", Type, Text);
        }
        if (!SameValue(V, Again)) {
            Finding("the printed form reads back to another value", Type, Text);
        }
    }

    // The same text through a field: refused with the conversion error only, old value kept.
    TField* F = FieldOf(TypeIndex);
    const std::string Before = F->AsString();
    try {
        F->SetAsString(Text);
        const std::string Shown = F->AsString();
        F->SetAsString(Shown);
        if (F->AsString() != Shown) {
            Finding("a field does not keep the text it shows", Type, Text);
        }
    } catch (const EConvertError&) {
        if (F->AsString() != Before) {
            Finding("a refused text changed the field", Type, Text);
        }
    }

    // Any 8 bytes as a stored integer and as a stored double: printing raises nothing else.
    if (Size >= 9) {
        int64_t I = 0;
        double D = 0;
        std::memcpy(&I, Data + 1, 8);
        std::memcpy(&D, Data + 1, 8);
        for (const TValue& Stored : {TValue{I}, TValue{D}}) {
            try {
                FormatValue(Type, Stored);
            } catch (const EConvertError&) {
            }
        }
    }
    return 0;
}
