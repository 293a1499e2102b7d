// Form-file registration of the data-aware controls: how each is created and how each of its
// stored properties is written, through the same writers that code uses.
#include "class_registry.h"
#include "db_controls.h"
#include "db_grid.h"

#include <utility>

namespace {

// Ties each control's class name to a function that creates it and to a table of writers, one for
// each stored property name. A writer gets the component and the parsed value, casts the component
// to its control and calls the ordinary setter, so a loaded form passes through the same code as a
// change at run time. Colours, character sets and font styles are converted on the way, and
// columns are built item by item. What cannot be converted ends in Refuse, which throws with the
// line of the value and never returns, so its callers need no return after it.
[[noreturn]] void Refuse(const TPropValue& V, const std::string& What) {
    throw EFormFileError("line " + std::to_string(V.Line) + ": " + What);
}

// The colour names a form file may give a font.
TColor ColorOf(const TPropValue& V) {
    // A number is taken as the colour itself and is not checked against the names.
    if (V.Kind == TPropValue::pkInteger) {
        return static_cast<TColor>(V.Int);
    }
    static const std::pair<const char*, TColor> Names[] = {{"clBlack", clBlack},
                                                           {"clWhite", clWhite},
                                                           {"clGreen", clGreen},
                                                           {"clRed", clRed},
                                                           {"clNavy", clNavy},
                                                           {"clSilver", clSilver},
                                                           {"clGray", clGray},
                                                           {"clWindow", clWindow},
                                                           {"clWindowText", clWindowText},
                                                           {"clBtnFace", clBtnFace},
                                                           {"clBtnText", clBtnText},
                                                           {"clHighlight", clHighlight},
                                                           {"clHighlightText", clHighlightText}};
    for (const auto& [Name, Color] : Names) {
        if (V.AsIdent() == Name) {
            return Color;
        }
    }
    Refuse(V, "unknown colour '" + V.Str + "'");
}

// Accepts a number as it stands or one of two names: DEFAULT_CHARSET gives 1 and ANSI_CHARSET
// gives 0. Any other name is refused.
int CharsetOf(const TPropValue& V) {
    if (V.Kind == TPropValue::pkInteger) {
        return static_cast<int>(V.Int);
    }
    if (V.AsIdent() == "DEFAULT_CHARSET") {
        return 1;
    }
    if (V.Str == "ANSI_CHARSET") {
        return 0;
    }
    Refuse(V, "unknown character set '" + V.Str + "'");
}

// Turns a set into a bit mask, with each style setting the bit at its own enum position. An empty
// set gives 0, a style named twice counts once, and one unknown name refuses the whole set.
uint8_t StyleOf(const TPropValue& V) {
    if (V.Kind != TPropValue::pkSet) {
        Refuse(V, "expected a set of font styles");
    }
    static const std::pair<const char*, TFontStyle> Names[] = {{"fsBold", fsBold},
                                                               {"fsItalic", fsItalic},
                                                               {"fsUnderline", fsUnderline},
                                                               {"fsStrikeOut", fsStrikeOut}};
    uint8_t Bits = 0;
    for (const std::string& M : V.Members) {
        bool Found = false;
        for (const auto& [Name, Style] : Names) {
            if (M == Name) {
                Bits |= uint8_t(1u << Style);
                Found = true;
            }
        }
        if (!Found) {
            Refuse(V, "unknown font style '" + M + "'");
        }
    }
    return Bits;
}

// A writer of one part of the grid's TitleFont.
TPropWriter TitleFontProp(void (*Apply)(TFont&, const TPropValue&)) {
    // Apply is a plain function pointer, so only lambdas without captures can be passed in. The
    // cast is not tested: these writers belong in the table of TDBGrid alone.
    return [Apply](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        auto* Grid = dynamic_cast<TDBGrid*>(C);
        Apply(Grid->TitleFont(), V);
        // Apply changes the font in place, which the grid does not notice. This call carries it to
        // the header, its text colour and the row heights.
        Grid->TitleFontChanged();
    };
}

// Items and Values of a radio group, stored as "Items.Strings = ('a' 'b')".
template <class T> TPropWriter StringsProp(void (T::*Setter)(const std::vector<std::string>&)) {
    // The setter's pointer is copied into the writer, which outlives this call. T must be the
    // class whose table lists the writer, as the result of the cast is used untested.
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(V.AsStrings());
    };
}

void WriteColumns(TComponent* C, const TPropValue& V, TReferenceResolver&) {
    auto* Grid = dynamic_cast<TDBGrid*>(C);
    if (V.Kind != TPropValue::pkCollection) {
        // Refused before anything is cleared, so a value of the wrong kind leaves the grid's
        // columns as they were.
        Refuse(V, "expected a collection of columns");
    }
    // Puts the grid back to columns taken from the dataset's fields. The first AddColumn below
    // switches it to stored ones, so an empty collection leaves the automatic columns in place.
    Grid->ClearColumns();
    for (const auto& Item : V.Items) {
        std::string FieldName;
        // Both values start afresh for each item, so a column that does not mention Visible is
        // shown.
        bool Visible = true;
        for (const auto& [Name, Value] : Item) {
            if (Name == "FieldName") {
                FieldName = Value.AsString();
            } else if (Name == "Visible") {
                Visible = Value.AsBool();
            } else if (Name == "Expanded") {
                Value.AsBool(); // only object fields expand; ours never do
            } else {
                Refuse(Value, "unknown column property '" + Name + "'");
            }
        }
        // Added only once the item has been read to its end, so its properties may come in any
        // order.
        Grid->AddColumn(FieldName);
        // AddColumn appends, so the new column is the last one: after the third, the count is 3
        // and the index 2.
        Grid->Columns(Grid->ColumnCount() - 1).SetVisible(Visible);
    }
    // AddColumn rebuilt the grid before the column's Visible was set, so one more rebuild is
    // needed for the last column's setting to count.
    Grid->ColumnsChanged();
}

} // namespace

// May be called repeatedly: the flag lets only the first call register the classes.
void RegisterDbControlClasses() {
    static bool Done = false;
    if (Done) {
        return;
    }
    Done = true;

    // Each entry gives the class name, the name of its base, the function that creates it for an
    // owner, and the property writers.
    RegisterClass({"TDBEdit",
                   "TWinControl",
                   [](TComponent* Owner) -> TComponent* { return new TDBEdit(Owner); },
                   {{"DataSource", RefProp<TDBEdit, TDataSource>(&TDBEdit::SetDataSource)},
                    {"DataField", StringProp<TDBEdit>(&TDBEdit::SetDataField)},
                    {"ReadOnly", BoolProp<TDBEdit>(&TDBEdit::SetReadOnly)}}});

    // A form that does not store ConfirmDelete keeps the navigator's own default, which is to ask.
    RegisterClass(
        {"TDBNavigator",
         "TWinControl",
         [](TComponent* Owner) -> TComponent* { return new TDBNavigator(Owner); },
         {{"DataSource", RefProp<TDBNavigator, TDataSource>(&TDBNavigator::SetDataSource)},
          {"ConfirmDelete", BoolProp<TDBNavigator>(&TDBNavigator::SetConfirmDelete)}}});

    // This control takes two data sources, each with its own setter, so DataSource and ListSource
    // must not be swapped.
    RegisterClass(
        {"TDBLookupComboBox",
         "TWinControl",
         [](TComponent* Owner) -> TComponent* { return new TDBLookupComboBox(Owner); },
         {{"DataSource",
           RefProp<TDBLookupComboBox, TDataSource>(&TDBLookupComboBox::SetDataSource)},
          {"DataField", StringProp<TDBLookupComboBox>(&TDBLookupComboBox::SetDataField)},
          {"ListSource",
           RefProp<TDBLookupComboBox, TDataSource>(&TDBLookupComboBox::SetListSource)},
          {"KeyField", StringProp<TDBLookupComboBox>(&TDBLookupComboBox::SetKeyField)},
          {"ListField", StringProp<TDBLookupComboBox>(&TDBLookupComboBox::SetListField)}}});

    // The short and the ".Strings" spelling lead to the same setter. Items and Values may arrive
    // in either order, because each setter marks the button again from the field. They are paired
    // by position, and a button with a missing or empty value stands for its caption.
    RegisterClass(
        {"TDBRadioGroup",
         "TWinControl",
         [](TComponent* Owner) -> TComponent* { return new TDBRadioGroup(Owner); },
         {{"DataSource", RefProp<TDBRadioGroup, TDataSource>(&TDBRadioGroup::SetDataSource)},
          {"DataField", StringProp<TDBRadioGroup>(&TDBRadioGroup::SetDataField)},
          {"Items", StringsProp<TDBRadioGroup>(&TDBRadioGroup::SetItems)},
          {"Items.Strings", StringsProp<TDBRadioGroup>(&TDBRadioGroup::SetItems)},
          {"Values", StringsProp<TDBRadioGroup>(&TDBRadioGroup::SetValues)},
          {"Values.Strings", StringsProp<TDBRadioGroup>(&TDBRadioGroup::SetValues)}}});

    // Columns may be written before the data source is there: a column keeps its field name, and
    // the field is looked up again at each rebuild. The parts of TitleFont are separate
    // properties, each of which changes its own part and leaves the others alone.
    RegisterClass({"TDBGrid",
                   "TWinControl",
                   [](TComponent* Owner) -> TComponent* { return new TDBGrid(Owner); },
                   {{"DataSource", RefProp<TDBGrid, TDataSource>(&TDBGrid::SetDataSource)},
                    {"ReadOnly", BoolProp<TDBGrid>(&TDBGrid::SetReadOnly)},
                    {"Columns", WriteColumns},
                    {"TitleFont.Name",
                     TitleFontProp([](TFont& F, const TPropValue& V) { F.Name = V.AsString(); })},
                    {"TitleFont.Height", TitleFontProp([](TFont& F, const TPropValue& V) {
                         F.Height = static_cast<int>(V.AsInt());
                     })},
                    {"TitleFont.Style",
                     TitleFontProp([](TFont& F, const TPropValue& V) { F.Style = StyleOf(V); })},
                    {"TitleFont.Color",
                     TitleFontProp([](TFont& F, const TPropValue& V) { F.Color = ColorOf(V); })},
                    {"TitleFont.Charset", TitleFontProp([](TFont& F, const TPropValue& V) {
                         F.Charset = CharsetOf(V);
                     })}}});
}
