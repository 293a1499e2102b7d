// PostgreSQL rows into the record store straight from libpq's text values: the common types
// parsed in place, the rest by the general reader; a result held whole as the engine's result.
#include "postgres_rows.h"
#include "postgres_engine.h"

#include "long_operation.h"

#include <charconv>

namespace {

// A bytea value's text (hex or escape output, whichever the session uses) to its bytes.
bool DecodeBytea(std::string_view Text, std::string& Out) {
    // PQunescapeBytea wants a terminated string; libpq's values are.
    size_t Length = 0;
    // Either output form ends up as the same bytes: the hex text \x4142 gives the two bytes AB.
    // The length comes back separately because the bytes may themselves contain zeros.
    unsigned char* Bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(Text.data()), &Length);
    if (Bytes == nullptr) {
        return false;
    }
    // Copied by length before libpq's buffer is released; that buffer must go back through
    // PQfreemem, not free or delete.
    Out.assign(reinterpret_cast<const char*>(Bytes), Length);
    PQfreemem(Bytes);
    return true;
}

// A timestamptz or timetz as shown in the session's zone: the zone suffix is dropped.
std::string_view WithoutZone(std::string_view Text) {
    // The last sign is taken as the zone only when it stands at index 8 or later and follows a
    // digit, so the dashes of a date (indexes 4 and 7) never match. In 2024-03-01 12:30:00+02 the
    // sign is at 19 with three characters left, and 2024-03-01 12:30:00 remains; in 10:00:00+05:30
    // the colon three places after the sign confirms it.
    const size_t At = Text.find_last_of("+-");
    if (At != std::string_view::npos && At >= 8 && Text[At - 1] >= '0' && Text[At - 1] <= '9' &&
        Text.find(':', At) != At + 1 && (Text.size() - At == 3 || Text[At + 3] == ':')) {
        return Text.substr(0, At);
    }
    return Text;
}

// Owns one complete libpq result. Loading reads every row of it, while Value reads only the row
// FRow points at, which moves during the per-row visit.
class TPostgresResult : public TEngineResult {
  public:
    explicit TPostgresResult(TPgResultPtr Result) : FResult(std::move(Result)) {}
    int ColumnCount() const override { return PQnfields(FResult.get()); }
    std::string ColumnName(int Column) const override { return PQfname(FResult.get(), Column); }
    TColumnType ColumnType(int Column) const override {
        return FieldTypeOfPostgres(PQftype(FResult.get(), Column), PQfmod(FResult.get(), Column));
    }
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context) override;
    void LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                  const std::vector<int>& ResultColumns, const std::string& Context,
                  const std::function<void()>& EachRow) override {
        // The result is held whole: its rows are stored first, then visited in turn.
        LoadRows(Store, Types, ResultColumns, Context);
        // FRow is the member Value reads, so each callback sees its own row's values. With an
        // empty EachRow the loop ends at once and FRow stays at 0.
        for (FRow = 0; EachRow && FRow < PQntuples(FResult.get()); ++FRow) {
            EachRow();
        }
    }
    // Gives the server's text whatever the column's type; NULL becomes an invalid QVariant, which
    // keeps it apart from an empty string.
    QVariant Value(int Column) const override {
        if (PQgetisnull(FResult.get(), FRow, Column)) {
            return QVariant();
        }
        return QString::fromUtf8(PQgetvalue(FResult.get(), FRow, Column),
                                 PQgetlength(FResult.get(), FRow, Column));
    }

  private:
    TPgResultPtr FResult;
    int FRow = 0;
};

void TPostgresResult::LoadRows(TRecordStore& Store, const std::vector<TFieldType>& Types,
                               const std::vector<int>& ResultColumns, const std::string& Context) {
    // Reserves up front, since the number of rows is already known.
    LoadPostgresRows(FResult.get(), Store, Types, ResultColumns, Context, true);
}

} // namespace

std::unique_ptr<TEngineResult> PostgresWholeResult(TPgResultPtr R) {
    return std::make_unique<TPostgresResult>(std::move(R));
}

void LoadPostgresRows(PGresult* R, TRecordStore& Store, const std::vector<TFieldType>& Types,
                      const std::vector<int>& ResultColumns, const std::string& Context,
                      bool Reserve) {
    const int Rows = PQntuples(R);
    const size_t First = Store.RowCount();
    if (Reserve) {
        // Rows are appended after those already stored: 100 present and 50 arriving ask for room
        // for 150.
        Store.Reserve(First + size_t(Rows));
    }
    struct TLoad {
        int Result;
        TFieldType Type;
        TStorageClass Class;
        unsigned Oid;
    };
    // Worked out once per store column, so the row loop does not ask for types and classes again
    // for every value. Types needs an entry for each store column.
    std::vector<TLoad> Loads;
    for (size_t C = 0; C < Store.ColumnCount(); ++C) {
        // A store column beyond the end of ResultColumns, or mapped to a negative number, has no
        // source in the result and is skipped in every row.
        const int Res = C < ResultColumns.size() ? ResultColumns[C] : -1;
        Loads.push_back(
            {Res, Types[C], Store.ClassOf(C), Res >= 0 ? unsigned(PQftype(R, Res)) : 0u});
    }
    std::string Bytes; // a bytea value decoded
    for (int Row = 0; Row < Rows; ++Row) {
        const size_t At = Store.AppendRow();
        ReportLongOperation(At);
        for (size_t C = 0; C < Loads.size(); ++C) {
            const TLoad& L = Loads[C];
            // Nothing is set for NULL, so the field stays as AppendRow left it.
            if (L.Result < 0 || PQgetisnull(R, Row, L.Result)) {
                continue;
            }
            // A view into the result's own memory, valid only while R is not cleared.
            const std::string_view Text(PQgetvalue(R, Row, L.Result),
                                        size_t(PQgetlength(R, Row, L.Result)));
            // The common cases straight into the column, the rest by the general reader.
            if (L.Class == TStorageClass::scFloat) {
                double D = 0;
                auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), D);
                // The whole text must be consumed; a number out of range or followed by other
                // characters drops through to the general reader below.
                if (Ec == std::errc() && End == Text.data() + Text.size()) {
                    Store.SetFloat(At, C, D);
                    continue;
                }
            } else if (L.Class == TStorageClass::scText) {
                // Text that cannot be decoded is not stored raw but goes on to the general reader.
                // Decoded but empty bytes set nothing, so such a field ends up like a NULL one.
                if (L.Oid == OidBytea && DecodeBytea(Text, Bytes)) {
                    if (!Bytes.empty()) {
                        Store.SetText(At, C, Bytes);
                    }
                    continue;
                }
                if (L.Oid != OidBytea) {
                    if (!Text.empty()) {
                        Store.SetText(At, C, Text);
                    } else {
                        // Marks an empty string explicitly, because an unset field would read as
                        // NULL.
                        Store.SetEmptyText(At, C);
                    }
                    continue;
                }
            } else if (L.Type == ftBoolean && L.Oid == OidBool && Text.size() == 1) {
                Store.SetInt(At, C, Text[0] == 't' ? 1 : 0);
                continue;
            } else if (L.Type == ftInteger || L.Type == ftSmallint || L.Type == ftWord ||
                       L.Type == ftAutoInc || L.Type == ftLargeint) {
                int64_t I = 0;
                // As with floats, a partial match does not count: 12.5 stops at the point and is
                // left to the general reader.
                auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), I);
                if (Ec == std::errc() && End == Text.data() + Text.size()) {
                    Store.SetInt(At, C, I);
                    continue;
                }
            } else {
                // Only the two types with a zone are trimmed; the time is kept as the session
                // shows it, with no conversion to UTC.
                const std::string_view Local =
                    L.Oid == OidTimestampTz || L.Oid == OidTimeTz ? WithoutZone(Text) : Text;
                int64_t V = 0;
                // A type that is none of these three yields false and takes the general reader.
                if (L.Type == ftDateTime ? ReadSqlDateTime(Local, V)
                    : L.Type == ftDate   ? ReadSqlDate(Local, V)
                    : L.Type == ftTime   ? ReadSqlTime(Local, V)
                                         : false) {
                    Store.SetInt(At, C, V);
                    continue;
                }
            }
            // Reached only when no branch above stored the value. The SQL NULLs were skipped
            // earlier, so a null here means the text could not be read as the field's type.
            const TValue V = StoreValueOfText(L.Type, Text);
            if (IsNullValue(V)) {
                // The row number counts from 1 over the whole store, so it includes rows loaded
                // before this result.
                RaiseUnreadableValue(Context, PQfname(R, L.Result), At + 1, Text, L.Type);
            }
            Store.Set(At, C, V);
        }
    }
}
