// A form file holding a TSievora: the reader creates it and assigns its stored properties in
// file order through the same setters that code uses.
#include "criteria_test_support.h"

#include "sievora_registration.h"

#include "forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Writes small text form files to the temporary directory, loads each into a new TForm and checks
// the component's getters or the exception thrown. The data module and source from SetUp stand
// outside the loaded form, and the files refer to them by name, so they must exist before a load.
// Form and Path are shared by the helper, the tests and TearDown. Load overwrites Form without
// deleting it, so a test that loads repeatedly must delete the old form first.
class FormFile : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        RegisterUiClasses();
        RegisterCriteriaClasses();
        Module = new TDataModule(nullptr);
        // This name and the source's make up "dmTest.dsOrder", the reference the form files use.
        // Changing either one breaks the binding.
        Module->SetName("dmTest");
        Source = new TDataSource(Module);
        Source->SetName("dsOrder");
    }
    void TearDown() override {
        // The form goes first because its component may still be bound to the source that the
        // module owns. Form may be null here, which delete accepts.
        delete Form;
        delete Module;
        // With an error code, a failed removal is not thrown out of TearDown.
        std::error_code Ec;
        std::filesystem::remove(Path, Ec);
    }
    // Loads a form whose only component is the TSievora with these property lines.
    TSievora* Load(const std::string& Properties) {
        // The process id keeps test processes that run at the same time from writing to one
        // another's file.
        Path = (std::filesystem::temp_directory_path() /
                ("criteria_form_" + std::to_string(::getpid()) + ".dfm"))
                   .string();
        std::ofstream(Path) << "object TestForm: TForm\n"
                               "  Left = 10\n"
                               "  Top = 20\n"
                               "  Caption = 'Criteria'\n"
                               "  object Svr: TSievora\n"
                            << Properties
                            << "  end\n"
                               "end\n";
        // Stored in the member before loading, so that a form whose load throws can still be
        // deleted.
        Form = new TForm(nullptr);
        Form->LoadFromFormFile(Path);
        return Form->FindChild<TSievora>("Svr");
    }
    TScriptedDialogs Dialogs;
    TDataModule* Module = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    std::string Path;
};

TEST_F(FormFile, StoredPropertiesAreAssigned) {
    TSievora* S = Load("    DataSource = dmTest.dsOrder\n"
                       "    AsteriskAsWildCard = False\n"
                       "    CaseSensitive = True\n"
                       "    MatchMode = mmMatchAny\n"
                       "    VisibleRelOps = [roIsNull, roIn, roContains]\n"
                       "    Version = '2.5, whatever'\n");
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Owner(), Form);
    EXPECT_EQ(S->DataSource(), Source);
    EXPECT_EQ(S->Grid(), nullptr);
    EXPECT_FALSE(S->AsteriskAsWildCard());
    EXPECT_TRUE(S->CaseSensitive());
    EXPECT_EQ(S->MatchMode(), mmMatchAny);
    // Through SetVisibleRelOps: bound through a data source, roContains is dropped.
    EXPECT_EQ(S->VisibleRelOps(), (TQTRelOps{roIsNull, roIn}));
    // The text in the file is accepted but does not replace the version the component reports.
    EXPECT_EQ(S->Version(), "1.0, Updated on 26Sep2000");
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(FormFile, TheDemonstrationSettingsGiveTheDefaultMenu) {
    TSievora* S = Load("    DataSource = dmTest.dsOrder\n"
                       "    AsteriskAsWildCard = True\n"
                       "    CaseSensitive = False\n"
                       "    MatchMode = mmMatchAll\n"
                       "    VisibleRelOps = [roNotEqual, roGreaterThan, roLesserThan, roBetween, "
                       "roNotBetween, roIsNull, roIsNotNull, roIn, roNotIn]\n"
                       "    Version = '1.0, Updated on 26Sep2000'\n");
    ASSERT_NE(S, nullptr);
    // The file names nine operators, one bit each: 1 + 2 + 4 + ... + 256 = 511.
    EXPECT_EQ(S->VisibleRelOps().Bits(), 511);
    EXPECT_EQ(S->MatchMode(), mmMatchAll);
    EXPECT_TRUE(S->AsteriskAsWildCard());
    // A file that does not name the opt-in search features leaves them off.
    EXPECT_FALSE(S->TypedOperators() || S->WholeDayDates() || S->ModifyLast() ||
                 S->AccentInsensitive());
}

TEST_F(FormFile, OptInSearchFeaturesAreRead) {
    // One property is switched on per pass and all four are compared, so a name wired to the wrong
    // setter fails twice: once for the missing flag, once for the extra one.
    for (const char* Name : {"TypedOperators", "WholeDayDates", "ModifyLast", "AccentInsensitive"}) {
        SCOPED_TRACE(Name);
        TSievora* S = Load(std::string("    ") + Name + " = True\n");
        ASSERT_NE(S, nullptr);
        const std::string N = Name;
        EXPECT_EQ(S->TypedOperators(), N == "TypedOperators");
        EXPECT_EQ(S->WholeDayDates(), N == "WholeDayDates");
        EXPECT_EQ(S->ModifyLast(), N == "ModifyLast");
        EXPECT_EQ(S->AccentInsensitive(), N == "AccentInsensitive");
        // S belongs to this form and is gone with it. The null keeps TearDown from deleting the
        // form again after the last pass.
        delete Form;
        Form = nullptr;
    }
}

TEST_F(FormFile, PropertiesAreAssignedInFileOrder) {
    // The grid comes later in the file than the data source, so the grid binding wins; written
    // the other way round, the data source wins.
    const std::string Grid = "  object Grid1: TDBGrid\n    Left = 0\n    Top = 0\n    Width = "
                             "100\n    Height = 50\n  end\n";
    Path = (std::filesystem::temp_directory_path() /
            ("criteria_order_" + std::to_string(::getpid()) + ".dfm"))
               .string();
    // Grid1 stands before Svr in both files; just the two binding lines change places. Whichever
    // is assigned second clears the other.
    for (bool GridLast : {true, false}) {
        SCOPED_TRACE(GridLast ? "Grid last" : "DataSource last");
        const std::string Binding = GridLast
                                        ? "    DataSource = dmTest.dsOrder\n    Grid = Grid1\n"
                                        : "    Grid = Grid1\n    DataSource = dmTest.dsOrder\n";
        std::ofstream(Path) << "object TestForm: TForm\n"
                            << Grid << "  object Svr: TSievora\n"
                            << Binding << "  end\nend\n";
        // Null on the first pass; the form of the second pass is left to TearDown.
        delete Form;
        Form = new TForm(nullptr);
        Form->LoadFromFormFile(Path);
        auto* S = Form->FindChild<TSievora>("Svr");
        ASSERT_NE(S, nullptr);
        if (GridLast) {
            EXPECT_NE(S->Grid(), nullptr);
            EXPECT_EQ(S->DataSource(), nullptr);
        } else {
            EXPECT_EQ(S->Grid(), nullptr);
            EXPECT_EQ(S->DataSource(), Source);
        }
    }
}

TEST_F(FormFile, UnknownValuesAreRefusedWithTheirLine) {
    struct TBad {
        const char* Line;
        const char* Says;
    };
    // The last case gives a number where an enumeration name is expected, and its message is
    // searched for the property's name instead of the value.
    const TBad Cases[] = {
        {"    MatchMode = mmMatchSome\n", "mmMatchSome"},
        {"    VisibleRelOps = [roNotEqual, roSometimes]\n", "roSometimes"},
        {"    MatchMode = 1\n", "MatchMode"},
    };
    for (const TBad& C : Cases) {
        SCOPED_TRACE(C.Line);
        try {
            Load(C.Line);
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& E) {
            EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
            EXPECT_NE(std::string(E.what()).find("6"), std::string::npos) << E.what(); // line 6
        }
        // Load threw after storing the new form, so Form points to a partly loaded one that must
        // go before the next case.
        delete Form;
        Form = nullptr;
    }
}

} // namespace
