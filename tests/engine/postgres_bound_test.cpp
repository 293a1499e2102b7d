// The ? marks of a statement numbered for the server by PostgreSQL's own scanner, and values in
// the text forms bound through libpq: a ? that the server reads as part of another token is never
// numbered, and a text whose marks cannot be told apart is left to Qt SQL.
#include "postgres_bound.h"

#include <QDate>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

struct TMarksCase {
    const char* Sql;
    size_t Count;
    std::optional<std::string> Numbered;
};

TEST(PostgresBound, MarksAreNumberedWhereTheScannerReadsThem) {
    const TMarksCase Cases[] = {
        {"SELECT a FROM t WHERE a > ? AND b = ?", 2, "SELECT a FROM t WHERE a > $1 AND b = $2"},
        {"SELECT * FROM t WHERE (a, b) > (?, ?)", 2, "SELECT * FROM t WHERE (a, b) > ($1, $2)"},
        // Inside literals, quoted names and comments a ? is part of that token.
        {"SELECT 'a?', \"b?\" FROM t WHERE c = ? -- d = ?\n", 1,
         "SELECT 'a?', \"b?\" FROM t WHERE c = $1 -- d = ?\n"},
        {"SELECT E'it\\'s ?' /* ? */, $$?$$, $q$ ? $q$ WHERE x = ?", 1,
         "SELECT E'it\\'s ?' /* ? */, $$?$$, $q$ ? $q$ WHERE x = $1"},
        {"SELECT 'it''s ?' WHERE x = ?", 1, "SELECT 'it''s ?' WHERE x = $1"},
        // ?| and @? are operators of their own, not marks.
        {"SELECT j ?| array['a'], j @? '$.a' FROM t WHERE k = ?", 1,
         "SELECT j ?| array['a'], j @? '$.a' FROM t WHERE k = $1"},
        // A mark written against a name is kept apart from it ($1AS would be one name).
        {"SELECT ?AS a, ?::text, b ||?", 2, "SELECT $1 AS a, $2::text, b ||?"}, // ||? operator
        {"SELECT ?AS a, ?::text", 2, "SELECT $1 AS a, $2::text"},
        {"SELECT a FROM t WHERE a=?AND b=(?)", 2, std::nullopt}, // "=?" is one operator
        {"SELECT a FROM t LIMIT ?", 1, "SELECT a FROM t LIMIT $1"},
        {"SELECT a FROM t WHERE x = ? ", 2, std::nullopt},           // fewer marks than values
        {"SELECT a FROM t WHERE x = $1 AND y = ?", 1, std::nullopt}, // numbers its own
        {"SELECT 'unterminated WHERE x = ?", 1, std::nullopt},
        {"SELECT a FROM t", 0, "SELECT a FROM t"},
    };
    for (const TMarksCase& C : Cases) {
        EXPECT_EQ(NumberedMarks(C.Sql, C.Count), C.Numbered) << C.Sql;
        // Asked again (the texts seen are kept), the answer is the same.
        EXPECT_EQ(NumberedMarks(C.Sql, C.Count), C.Numbered) << C.Sql;
    }
}

TEST(PostgresBound, ValuesTakeTheServersTextFormsAndNullAsQtSqlTellsIt) {
    const double Third = 1.0 / 3;
    const auto B = BoundTexts({QVariant(QString()), QVariant(QString("")), QVariant("é ?$1"),
                               QVariant(qlonglong(-9007199254740993LL)), QVariant(Third),
                               QVariant(std::numeric_limits<double>::infinity()), QVariant(true),
                               QVariant(QByteArray("\0\xff", 2)), QVariant(QByteArray()),
                               QVariant(QMetaType::fromType<qlonglong>())});
    ASSERT_TRUE(B);
    ASSERT_EQ(B->Values.size(), size_t(10));
    EXPECT_EQ(B->Values[0], nullptr); // a null text binds NULL
    ASSERT_NE(B->Values[1], nullptr); // an empty one the empty text
    EXPECT_STREQ(B->Values[1], "");
    EXPECT_STREQ(B->Values[2], "é ?$1");
    EXPECT_STREQ(B->Values[3], "-9007199254740993");
    double Back = 0;
    const std::string Text = B->Values[4];
    std::from_chars(Text.data(), Text.data() + Text.size(), Back);
    EXPECT_EQ(Back, Third) << Text; // every digit the double needs to read back
    EXPECT_STREQ(B->Values[5], "Infinity");
    EXPECT_STREQ(B->Values[6], "true");
    EXPECT_STREQ(B->Values[7], "\\x00ff");
    EXPECT_EQ(B->Values[8], nullptr);
    EXPECT_EQ(B->Values[9], nullptr);
    // No text form here: Qt SQL binds it.
    EXPECT_FALSE(BoundTexts({QVariant(QDate(2024, 1, 2))}));
    EXPECT_FALSE(BoundTexts({QVariant(QString::fromUtf8("a\0b", 3))}));
}

} // namespace
