// Text of every script a database may hold is drawn with real glyphs: a table of Japanese,
// Arabic and Greek values in a real window, each cell's text laid out in the grid's font (with
// the platform's fallback) finding a glyph for every character, and the window's picture kept
// beside the test for a person to look at.
#include "browser_window.h"
#include "sqlite_file.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"

#include <QApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <filesystem>

namespace {

std::string Folder;
std::string DbPath;

const char* const Words[] = {"東京の天気は晴れ", "مرحبا بالعالم", "Καλημέρα κόσμε", "Ünïcödé"};

// Characters of Text that the font, with its fallbacks, draws as the empty box.
int MissingGlyphs(const QString& Text, const QFont& Font) {
    QTextLayout Layout(Text, Font);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
    int Missing = 0;
    for (const QGlyphRun& Run : Layout.glyphRuns()) {
        for (quint32 Glyph : Run.glyphIndexes()) {
            Missing += Glyph == 0 ? 1 : 0;
        }
    }
    return Missing;
}

class BrowserScripts : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Folder = TestFolder("scripts");
        DbPath = Folder + "/words.sqlite";
        std::string Sql = "BEGIN; CREATE TABLE words (id INTEGER PRIMARY KEY, word TEXT);";
        for (const char* W : Words) {
            Sql += "INSERT INTO words (word) VALUES ('" + std::string(W) + "');";
        }
        SqliteExec(DbPath, Sql + "COMMIT;");
    }
    static void TearDownTestSuite() {
        std::error_code Ec;
        std::filesystem::remove_all(Folder, Ec);
    }
    void SetUp() override {
        DefineBrowseAlias("WORDS", DbPath);
        ShowBrowser("WORDS", "words");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("WORDS");
    }
};

TEST_F(BrowserScripts, JapaneseArabicAndGreekAreDrawnWithGlyphs) {
    const QFont CellFont = Form->Grid()->Widget()->font();
    for (int R = 0; R < 4; ++R) {
        SCOPED_TRACE(Words[R]);
        EXPECT_EQ(Form->Grid()->CellText(R, 1), Words[R]);
        EXPECT_EQ(MissingGlyphs(QString::fromUtf8(Words[R]), CellFont), 0);
    }
    // The picture, to be looked at (the documentation's comes from scripts/screenshots).
    Form->SetClientWidth(640);
    Form->SetClientHeight(360);
    QApplication::processEvents();
    EXPECT_TRUE(Form->Widget()->grab().save("browser_scripts.png"));
}

} // namespace
