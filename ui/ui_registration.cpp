// Registers the forms library's classes and the data layer's classes (data source, memory
// table, fields) with the form-file registry. The engine's TTable/TQuery are registered by the
// program that links the engine, the criteria tool's TSievora by RegisterCriteriaClasses.
#include "class_registry.h"
#include "db_controls.h"
#include "forms.h"
#include "menus.h"
#include "std_controls.h"
#include "ui_internal.h"

#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <array>
#include <utility>

namespace {

[[noreturn]] void Refuse(const TPropValue& V, const std::string& What) {
    throw EFormFileError("line " + std::to_string(V.Line) + ": " + What);
}

// An identifier from a fixed list of enumerators, as its ordinal.
template <size_t N>
int EnumFromValue(const TPropValue& V, const std::array<const char*, N>& Names, const char* TypeName) {
    // The index in Names is the result, so the list must follow the enum's declaration order
    // without gaps: "bkCancel" stands third in its list and gives 2, the ordinal of bkCancel. The
    // comparison is exact, including case.
    if (V.Kind == TPropValue::pkIdent) {
        for (size_t I = 0; I < N; ++I) {
            if (V.Str == Names[I]) {
                return static_cast<int>(I);
            }
        }
        Refuse(V, "'" + V.Str + "' is not a value of " + TypeName);
    }
    // Refuse is [[noreturn]], which is why the function can end here without returning a value.
    Refuse(V, std::string("expected a value of ") + TypeName);
}

// Builds the writer for an enum property from a setter and its name list. T must be the class
// whose entry the writer is put in, or a parent of it, because the component is cast to T before
// the setter is called.
template <class T, class E, size_t N>
TPropWriter EnumProp(void (T::*Setter)(E), const std::array<const char*, N>& Names, const char* TypeName) {
    // The array is captured by copy, but its elements and TypeName are bare pointers. They must
    // outlive the registry entry, which string literals do.
    return [Setter, Names, TypeName](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(static_cast<E>(EnumFromValue(V, Names, TypeName)));
    };
}

// Builds the writer for a list of strings. The setter receives the whole list in one call, so it
// replaces the contents rather than adding line by line.
template <class T> TPropWriter StringsProp(void (T::*Setter)(const std::vector<std::string>&)) {
    return [Setter](TComponent* C, const TPropValue& V, TReferenceResolver&) {
        (dynamic_cast<T*>(C)->*Setter)(V.AsStrings());
    };
}

// Plain colours keep red in the lowest byte and blue in the third: clRed is 0x0000FF and clBlue
// 0xFF0000. System colours have 0xFF in the top byte and their index in the lowest. Their literals
// exceed the int32_t maximum, so the cast makes them negative: clScrollBar becomes -16777216. Two
// pairs are synonyms, clLtGray with clSilver and clDkGray with clGray.
constexpr std::array<std::pair<const char*, TColor>, 45> ColorNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", int32_t(0xFF000000)},
    {"clBackground", int32_t(0xFF000001)},
    {"clActiveCaption", int32_t(0xFF000002)},
    {"clInactiveCaption", int32_t(0xFF000003)},
    {"clMenu", int32_t(0xFF000004)},
    {"clWindow", int32_t(0xFF000005)},
    {"clWindowFrame", int32_t(0xFF000006)},
    {"clMenuText", int32_t(0xFF000007)},
    {"clWindowText", int32_t(0xFF000008)},
    {"clCaptionText", int32_t(0xFF000009)},
    {"clActiveBorder", int32_t(0xFF00000A)},
    {"clInactiveBorder", int32_t(0xFF00000B)},
    {"clAppWorkSpace", int32_t(0xFF00000C)},
    {"clHighlight", int32_t(0xFF00000D)},
    {"clHighlightText", int32_t(0xFF00000E)},
    {"clBtnFace", int32_t(0xFF00000F)},
    {"clBtnShadow", int32_t(0xFF000010)},
    {"clGrayText", int32_t(0xFF000011)},
    {"clBtnText", int32_t(0xFF000012)},
    {"clInactiveCaptionText", int32_t(0xFF000013)},
    {"clBtnHighlight", int32_t(0xFF000014)},
    {"clInfoText", int32_t(0xFF000017)},
    {"clInfoBk", int32_t(0xFF000018)},
}};

// Each name carries its own code, so unlike the enumerator lists this table may be in any order.
constexpr std::array<std::pair<const char*, int>, 7> CharsetNames = {{
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
    {"OEM_CHARSET", 255},
    {"EASTEUROPE_CHARSET", 238},
    {"RUSSIAN_CHARSET", 204},
    {"GREEK_CHARSET", 161},
}};

// A number is taken as it is, so a form may use results that have no name. A name goes through the
// list, where its position is the result.
int ModalResultFromValue(const TPropValue& V) {
    if (V.Kind == TPropValue::pkInteger) {
        return static_cast<int>(V.Int);
    }
    // The order fixes the numbers: mrNone is 0, mrOk 1, mrCancel 2 and mrNo 7. A new name may only
    // go at the position equal to its value.
    static constexpr std::array<const char*, 8> Names = {"mrNone",   "mrOk",    "mrCancel", "mrAbort",
                                                         "mrRetry", "mrIgnore", "mrYes",    "mrNo"};
    return EnumFromValue(V, Names, "TModalResult");
}

// Registers the visual classes, the data module and the menus. Entries without Create (TComponent,
// TControl, TWinControl, TCustomForm) can't be instantiated from a form file and exist to hold
// properties for their descendants.
void RegisterControls() {
    {
        TClassInfo I;
        I.ClassName = "TComponent";
        // Tag may appear in a form file but has no effect; a value that isn't an integer is still
        // refused.
        I.Properties["Tag"] = IgnoredProp(TPropValue::pkInteger);
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TControl";
        I.ParentClassName = "TComponent";
        I.Properties["Left"] = IntProp<TControl>(&TControl::SetLeft);
        I.Properties["Top"] = IntProp<TControl>(&TControl::SetTop);
        I.Properties["Width"] = IntProp<TControl>(&TControl::SetWidth);
        I.Properties["Height"] = IntProp<TControl>(&TControl::SetHeight);
        I.Properties["Visible"] = BoolProp<TControl>(&TControl::SetVisible);
        I.Properties["Enabled"] = BoolProp<TControl>(&TControl::SetEnabled);
        // A call through this member pointer is dispatched virtually, so a TBitBtn runs its own
        // SetCaption, which has to know that a caption was stored. That is why TBitBtn needs no
        // Caption entry of its own.
        I.Properties["Caption"] = StringProp<TControl>(&TControl::SetCaption);
        I.Properties["Hint"] = StringProp<TControl>(&TControl::SetHint);
        I.Properties["ShowHint"] = BoolProp<TControl>(&TControl::SetShowHint);
        I.Properties["Color"] = ColorProp<TControl>(&TControl::SetColor);
        I.Properties["ParentColor"] = BoolProp<TControl>(&TControl::SetParentColor);
        I.Properties["ParentFont"] = BoolProp<TControl>(&TControl::SetParentFont);
        I.Properties["OnClick"] = EventProp<TControl, TNotifyEvent>(&TControl::OnClick);
        // The first callback hands out the control's font for editing in place, the second runs
        // after each Font property has been written.
        AddFontProps(
            I, "Font", [](TComponent* C) -> TFont& { return dynamic_cast<TControl*>(C)->MutableFont(); },
            [](TComponent* C) {
                // The font has already been changed through MutableFont by now; passing it back to
                // SetFont makes the control adopt it as its own.
                auto* Ctl = dynamic_cast<TControl*>(C);
                Ctl->SetFont(Ctl->Font()); // a font of its own: ParentFont goes off
            });
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TWinControl";
        I.ParentClassName = "TControl";
        I.Properties["TabOrder"] = IntProp<TWinControl>(&TWinControl::SetTabOrder);
        I.Properties["TabStop"] = BoolProp<TWinControl>(&TWinControl::SetTabStop);
        I.Properties["OnKeyDown"] = EventProp<TWinControl, TKeyEvent>(&TWinControl::OnKeyDown);
        I.Properties["OnEnter"] = EventProp<TWinControl, TNotifyEvent>(&TWinControl::OnEnter);
        I.Properties["OnExit"] = EventProp<TWinControl, TNotifyEvent>(&TWinControl::OnExit);
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TCustomForm";
        I.ParentClassName = "TWinControl";
        // In the order of TFormBorderStyle, since the position becomes the value: bsDialog gives
        // 3.
        static constexpr std::array<const char*, 6> Borders = {"bsNone",       "bsSingle",    "bsSizeable",
                                                               "bsDialog",     "bsToolWindow", "bsSizeToolWin"};
        I.Properties["BorderStyle"] = EnumProp<TCustomForm, TFormBorderStyle>(
            &TCustomForm::SetBorderStyle, Borders, "TFormBorderStyle");
        I.Properties["ClientWidth"] = IntProp<TCustomForm>(&TCustomForm::SetClientWidth);
        I.Properties["ClientHeight"] = IntProp<TCustomForm>(&TCustomForm::SetClientHeight);
        I.Properties["KeyPreview"] = BoolProp<TCustomForm>(&TCustomForm::SetKeyPreview);
        // The setter takes a TWinControl, so a label, which derives from TControl directly, can't
        // be the active control.
        I.Properties["ActiveControl"] = RefProp<TCustomForm, TWinControl>(&TCustomForm::SetActiveControl);
        I.Properties["OnCreate"] = EventProp<TCustomForm, TNotifyEvent>(&TCustomForm::OnCreate);
        I.Properties["OnDestroy"] = EventProp<TCustomForm, TNotifyEvent>(&TCustomForm::OnDestroy);
        I.Properties["OnShow"] = EventProp<TCustomForm, TNotifyEvent>(&TCustomForm::OnShow);
        // Stored by the platform; forms here are laid out in pixels at 96 dpi and open where
        // designed.
        I.Properties["OldCreateOrder"] = IgnoredProp(TPropValue::pkIdent);
        // Checked rather than ignored because positions and sizes are used unscaled. A form
        // designed at 120 would come out in the wrong proportions, so it is refused with "found
        // 120" in the message.
        I.Properties["PixelsPerInch"] = [](TComponent*, const TPropValue& V, TReferenceResolver&) {
            if (V.AsInt() != 96) {
                Refuse(V, "forms are laid out at 96 pixels per inch, found " + std::to_string(V.Int));
            }
        };
        I.Properties["TextHeight"] = IgnoredProp(TPropValue::pkInteger);
        I.Properties["Position"] = IgnoredProp(TPropValue::pkIdent);
        // True and False arrive as identifiers, hence pkIdent for this yes/no property, as for
        // OldCreateOrder.
        I.Properties["Scaled"] = IgnoredProp(TPropValue::pkIdent);
        RegisterClass(I);
        // TForm adds no properties; its entry supplies the Create function that TCustomForm lacks.
        TClassInfo F;
        F.ClassName = "TForm";
        F.ParentClassName = "TCustomForm";
        F.Create = [](TComponent* Owner) -> TComponent* { return new TForm(Owner); };
        RegisterClass(F);
    }
    {
        TClassInfo I;
        I.ClassName = "TDataModule";
        I.ParentClassName = "TComponent";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TDataModule(Owner); };
        I.Properties["OnCreate"] = EventProp<TDataModule, TNotifyEvent>(&TDataModule::OnCreate);
        I.Properties["OnDestroy"] = EventProp<TDataModule, TNotifyEvent>(&TDataModule::OnDestroy);
        // The designer's window position of the module: nothing to show here.
        I.Properties["OldCreateOrder"] = IgnoredProp(TPropValue::pkIdent);
        // A data module descends from TComponent, not TControl, so it doesn't inherit these four
        // names and has to accept them itself.
        for (const char* P : {"Left", "Top", "Width", "Height"}) {
            I.Properties[P] = IgnoredProp(TPropValue::pkInteger);
        }
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TButton";
        I.ParentClassName = "TWinControl";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TButton(Owner); };
        I.Properties["Default"] = BoolProp<TButton>(&TButton::SetDefault);
        I.Properties["Cancel"] = BoolProp<TButton>(&TButton::SetCancel);
        // Written by hand instead of with IntProp or EnumProp because the value may be either a
        // number or an mr name.
        I.Properties["ModalResult"] = [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
            dynamic_cast<TButton*>(C)->SetModalResult(ModalResultFromValue(V));
        };
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TBitBtn";
        I.ParentClassName = "TButton";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TBitBtn(Owner); };
        // Must stay in step with TBitBtnKind in std_controls.h: a kind inserted there in the
        // middle shifts the ordinals of those after it, and this list has to shift with it.
        static constexpr std::array<const char*, 11> Kinds = {"bkCustom", "bkOK",    "bkCancel", "bkHelp",
                                                              "bkYes",    "bkNo",    "bkClose",  "bkAbort",
                                                              "bkRetry",  "bkIgnore", "bkAll"};
        I.Properties["Kind"] = EnumProp<TBitBtn, TBitBtnKind>(&TBitBtn::SetKind, Kinds, "TBitBtnKind");
        I.Properties["NumGlyphs"] = IgnoredProp(TPropValue::pkInteger);
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TLabel";
        I.ParentClassName = "TControl";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TLabel(Owner); };
        I.Properties["AutoSize"] = BoolProp<TLabel>(&TLabel::SetAutoSize);
        // As with a form's ActiveControl, the target has to be a TWinControl, since it is to
        // receive the focus.
        I.Properties["FocusControl"] = RefProp<TLabel, TWinControl>(&TLabel::SetFocusControl);
        I.Properties["Transparent"] = BoolProp<TLabel>(&TLabel::SetTransparent);
        I.Properties["WordWrap"] = BoolProp<TLabel>(&TLabel::SetWordWrap);
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TMemo";
        I.ParentClassName = "TWinControl";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TMemo(Owner); };
        // The dotted path is a single key in the map; there is no separate entry for Lines.
        I.Properties["Lines.Strings"] = StringsProp<TMemo>(&TMemo::SetLines);
        I.Properties["ReadOnly"] = BoolProp<TMemo>(&TMemo::SetReadOnly);
        I.Properties["WordWrap"] = BoolProp<TMemo>(&TMemo::SetWordWrap);
        // Same order as TScrollStyle, from ssNone as 0 to ssBoth as 3.
        static constexpr std::array<const char*, 4> ScrollStyles = {"ssNone", "ssHorizontal",
                                                                    "ssVertical", "ssBoth"};
        I.Properties["ScrollBars"] =
            EnumProp<TMemo, TScrollStyle>(&TMemo::SetScrollBars, ScrollStyles, "TScrollStyle");
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TListBox";
        I.ParentClassName = "TWinControl";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TListBox(Owner); };
        I.Properties["Items.Strings"] = StringsProp<TListBox>(&TListBox::SetItems);
        I.Properties["ItemHeight"] = IntProp<TListBox>(&TListBox::SetItemHeight);
        RegisterClass(I);
    }
    {
        // One list serves both properties below because they share the type TMenuAutoFlag;
        // EnumProp copies it into each writer.
        static constexpr std::array<const char*, 3> AutoFlags = {"maAutomatic", "maManual", "maParent"};
        TClassInfo I;
        I.ClassName = "TPopupMenu";
        I.ParentClassName = "TComponent";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TPopupMenu(Owner); };
        I.Properties["AutoHotkeys"] =
            EnumProp<TPopupMenu, TMenuAutoFlag>(&TPopupMenu::SetAutoHotkeys, AutoFlags, "TMenuAutoFlag");
        I.Properties["AutoLineReduction"] = EnumProp<TPopupMenu, TMenuAutoFlag>(
            &TPopupMenu::SetAutoLineReduction, AutoFlags, "TMenuAutoFlag");
        RegisterClass(I);
        // A menu item isn't a TControl, so Caption, Visible, Enabled and OnClick are listed again
        // here with the item's own setters.
        TClassInfo M;
        M.ClassName = "TMenuItem";
        M.ParentClassName = "TComponent";
        M.Create = [](TComponent* Owner) -> TComponent* { return new TMenuItem(Owner); };
        M.Properties["Caption"] = StringProp<TMenuItem>(&TMenuItem::SetCaption);
        M.Properties["Visible"] = BoolProp<TMenuItem>(&TMenuItem::SetVisible);
        M.Properties["Enabled"] = BoolProp<TMenuItem>(&TMenuItem::SetEnabled);
        M.Properties["OnClick"] = EventProp<TMenuItem, TNotifyEvent>(&TMenuItem::OnClick);
        RegisterClass(M);
    }
}

// Registers the data source, the datasets and the fields. TDataSet and TField have no Create: a
// form file names a concrete class, which picks up their properties through ParentClassName.
void RegisterDataClasses() {
    {
        TClassInfo I;
        I.ClassName = "TDataSource";
        I.ParentClassName = "TComponent";
        I.Create = [](TComponent* Owner) -> TComponent* { return new TDataSource(Owner); };
        // Typed as TDataSet, so the reference can point to a memory table or to another descendant
        // registered elsewhere.
        I.Properties["DataSet"] = RefProp<TDataSource, TDataSet>(&TDataSource::SetDataSet);
        RegisterClass(I);
    }
    {
        TClassInfo I;
        I.ClassName = "TDataSet";
        I.ParentClassName = "TComponent";
        I.Properties["Active"] = BoolProp<TDataSet>(&TDataSet::SetActive);
        I.Properties["Filter"] = StringProp<TDataSet>(&TDataSet::SetFilter);
        I.Properties["Filtered"] = BoolProp<TDataSet>(&TDataSet::SetFiltered);
        // The set is built up in a local and handed over once at the end. An unknown member throws
        // before that, so the dataset keeps its former options instead of receiving half a set.
        I.Properties["FilterOptions"] = [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
            if (V.Kind != TPropValue::pkSet) {
                Refuse(V, "FilterOptions expects a set such as [foCaseInsensitive]");
            }
            TFilterOptions Options;
            for (const std::string& M : V.Members) {
                if (M == "foCaseInsensitive") {
                    Options = Options + foCaseInsensitive;
                } else if (M == "foNoPartialCompare") {
                    Options = Options + foNoPartialCompare;
                } else if (M == "foAccentInsensitive") {
                    Options = Options + foAccentInsensitive;
                } else {
                    Refuse(V, "'" + M + "' is not a filter option");
                }
            }
            dynamic_cast<TDataSet*>(C)->SetFilterOptions(Options);
        };
        RegisterClass(I);
        // The memory table needs no properties beyond those of TDataSet, only a way to be created.
        TClassInfo M;
        M.ClassName = "TkbmMemTable";
        M.ParentClassName = "TDataSet";
        M.Create = [](TComponent* Owner) -> TComponent* { return new TkbmMemTable(Owner); };
        RegisterClass(M);
    }
    {
        TClassInfo I;
        I.ClassName = "TField";
        I.ParentClassName = "TComponent";
        I.Properties["FieldName"] = StringProp<TField>(&TField::SetFieldName);
        I.Properties["Size"] = [](TComponent* C, const TPropValue& V, TReferenceResolver&) {
            int64_t N = V.AsInt();
            // The range is tested on the 64-bit value, before the cast to uint16_t: 65535 passes,
            // while 65536 would otherwise wrap round to 0 unnoticed.
            if (N < 0 || N > 65535) {
                Refuse(V, "Size must lie between 0 and 65535");
            }
            dynamic_cast<TField*>(C)->SetSize(static_cast<uint16_t>(N));
        };
        I.Properties["Required"] = BoolProp<TField>(&TField::SetRequired);
        I.Properties["ReadOnly"] = BoolProp<TField>(&TField::SetReadOnly);
        // The position is the TFieldKind value: fkData 0, fkCalculated 1, fkLookup 2.
        static constexpr std::array<const char*, 3> Kinds = {"fkData", "fkCalculated", "fkLookup"};
        I.Properties["FieldKind"] = EnumProp<TField, TFieldKind>(&TField::SetFieldKind, Kinds, "TFieldKind");
        I.Properties["Lookup"] = BoolProp<TField>(&TField::SetLookup);
        I.Properties["KeyFields"] = StringProp<TField>(&TField::SetKeyFields);
        I.Properties["LookupDataSet"] = RefProp<TField, TDataSet>(&TField::SetLookupDataSet);
        I.Properties["LookupKeyFields"] = StringProp<TField>(&TField::SetLookupKeyFields);
        I.Properties["LookupResultField"] = StringProp<TField>(&TField::SetLookupResultField);
        I.Properties["Visible"] = BoolProp<TField>(&TField::SetVisible);
        I.Properties["DisplayLabel"] = StringProp<TField>(&TField::SetDisplayLabel);
        RegisterClass(I);
    }
    // The concrete field classes differ here just in name and constructor, so one helper registers
    // them all under TField. Create is a plain function pointer, so the lambdas passed in can't
    // capture anything.
    auto Field = [](const char* Name, TComponent* (*Create)(TComponent*)) {
        TClassInfo I;
        I.ClassName = Name;
        I.ParentClassName = "TField";
        I.Create = Create;
        RegisterClass(I);
    };
    Field("TStringField", [](TComponent* O) -> TComponent* { return new TStringField(O); });
    Field("TSmallintField", [](TComponent* O) -> TComponent* { return new TSmallintField(O); });
    Field("TIntegerField", [](TComponent* O) -> TComponent* { return new TIntegerField(O); });
    Field("TWordField", [](TComponent* O) -> TComponent* { return new TWordField(O); });
    Field("TAutoIncField", [](TComponent* O) -> TComponent* { return new TAutoIncField(O); });
    Field("TLargeintField", [](TComponent* O) -> TComponent* { return new TLargeintField(O); });
    Field("TBooleanField", [](TComponent* O) -> TComponent* { return new TBooleanField(O); });
    Field("TFloatField", [](TComponent* O) -> TComponent* { return new TFloatField(O); });
    Field("TCurrencyField", [](TComponent* O) -> TComponent* { return new TCurrencyField(O); });
    Field("TBCDField", [](TComponent* O) -> TComponent* { return new TBCDField(O); });
    Field("TDateField", [](TComponent* O) -> TComponent* { return new TDateField(O); });
    Field("TTimeField", [](TComponent* O) -> TComponent* { return new TTimeField(O); });
    Field("TDateTimeField", [](TComponent* O) -> TComponent* { return new TDateTimeField(O); });
    Field("TBytesField", [](TComponent* O) -> TComponent* { return new TBytesField(O); });
    Field("TMemoField", [](TComponent* O) -> TComponent* { return new TMemoField(O); });
    Field("TBlobField", [](TComponent* O) -> TComponent* { return new TBlobField(O); });
    Field("TGraphicField", [](TComponent* O) -> TComponent* { return new TGraphicField(O); });
}

} // namespace

// A number is converted without looking it up, so colours without a name can be written too. A
// name is searched for in ColorNames with exact case: clBtnFace gives 0xFF00000F, which is
// -16777201 as a signed value. Other kinds of value are refused.
TColor ColorFromValue(const TPropValue& V) {
    if (V.Kind == TPropValue::pkInteger) {
        return static_cast<TColor>(V.Int);
    }
    if (V.Kind == TPropValue::pkIdent) {
        for (const auto& [Name, Color] : ColorNames) {
            if (V.Str == Name) {
                return Color;
            }
        }
        Refuse(V, "'" + V.Str + "' is not a colour");
    }
    Refuse(V, "expected a colour (clXxx or a number)");
}

// Adds six writers under Prefix, such as "Font.Name" and "Font.Size". Font finds the TFont inside
// a component and Changed tells that component about the edit, so a class with several fonts can
// call this once per font with different prefixes and callbacks.
void AddFontProps(TClassInfo& Info, const std::string& Prefix, std::function<TFont&(TComponent*)> Font,
                  std::function<void(TComponent*)> Changed) {
    // Wraps a function that edits a TFont into a full property writer. The callbacks are captured
    // by copy because the writers stay in Info after this call has returned.
    auto Writer = [Font, Changed](std::function<void(TFont&, const TPropValue&)> Set) -> TPropWriter {
        return [Font, Changed, Set](TComponent* C, const TPropValue& V, TReferenceResolver&) {
            // The font is looked up at each write, for the component at hand. Changed must follow
            // Set so that it sees the new value; if Set throws, Changed isn't reached.
            Set(Font(C), V);
            Changed(C);
        };
    };
    Info.Properties[Prefix + ".Name"] = Writer([](TFont& F, const TPropValue& V) { F.Name = V.AsString(); });
    Info.Properties[Prefix + ".Height"] =
        Writer([](TFont& F, const TPropValue& V) { F.Height = static_cast<int>(V.AsInt()); });
    // Points at 96 dpi: Height = -Size * 96 / 72.
    Info.Properties[Prefix + ".Size"] = Writer([](TFont& F, const TPropValue& V) {
        // Adding 36, half of 72, rounds to the nearest pixel: size 8 gives (768 + 36) / 72 = 11
        // and so Height -11, size 10 gives 996 / 72 = 13 and so -13. Size and Height write the
        // same field, so whichever is applied last decides.
        F.Height = -static_cast<int>((V.AsInt() * 96 + 36) / 72);
    });
    Info.Properties[Prefix + ".Color"] = Writer([](TFont& F, const TPropValue& V) { F.Color = ColorFromValue(V); });
    Info.Properties[Prefix + ".Style"] = Writer([](TFont& F, const TPropValue& V) {
        if (V.Kind != TPropValue::pkSet) {
            Refuse(V, "a font style is a set such as [fsBold]");
        }
        // The position gives the bit: fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8.
        // Reordering the names would change the meaning of the stored style.
        static constexpr std::array<const char*, 4> Names = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        // Starts from nothing, so the set replaces the former style: [fsBold, fsUnderline] gives 5
        // and an empty set gives 0. Bits are joined with OR, so a repeated name does no harm.
        uint8_t Style = 0;
        for (const std::string& M : V.Members) {
            bool Known = false;
            for (size_t I = 0; I < Names.size(); ++I) {
                if (M == Names[I]) {
                    Style |= uint8_t(1u << I);
                    Known = true;
                }
            }
            if (!Known) {
                Refuse(V, "'" + M + "' is not a font style");
            }
        }
        // Stored only after all members have been recognised, so a refused set leaves the font's
        // style as it was.
        F.Style = Style;
    });
    // Accepts the code itself or one of the names in CharsetNames. A number isn't checked against
    // the table, so character sets without a name there can still be given by code.
    Info.Properties[Prefix + ".Charset"] = Writer([](TFont& F, const TPropValue& V) {
        if (V.Kind == TPropValue::pkInteger) {
            F.Charset = static_cast<int>(V.Int);
            return;
        }
        for (const auto& [Name, Code] : CharsetNames) {
            if (V.AsIdent() == Name) {
                F.Charset = Code;
                return;
            }
        }
        Refuse(V, "'" + V.Str + "' is not a character set");
    });
}

// Accepts a property and drops its value, without touching the component. The kind is still
// compared, so a text where a number belongs is reported with its line instead of passing
// silently.
TPropWriter IgnoredProp(TPropValue::TKind Kind) {
    return [Kind](TComponent*, const TPropValue& V, TReferenceResolver&) {
        if (V.Kind != Kind) {
            Refuse(V, "unexpected kind of value for this property");
        }
    };
}

// The entry point for callers outside ui/. Repeated calls do nothing, so a caller need not know
// whether the application object has registered the classes already.
void RegisterUiClasses() {
    RegisterUiClassesOnce();
}

void RegisterUiClassesOnce() {
    static bool Done = false;
    if (Done) {
        return;
    }
    // Set before the work starts, so a call made during registration returns at once instead of
    // registering everything twice. It also means that a registration cut short by an exception
    // isn't tried again.
    Done = true;
    // The controls come first because this step registers TComponent, the parent named by the data
    // classes that follow.
    RegisterControls();
    RegisterDataClasses();
    RegisterDbControlClasses();
}
