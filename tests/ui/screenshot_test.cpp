// The screenshot tool on a small test form: the picture has the client size and shows the
// controls where the form file puts them (a green label, a white memo, buttons).
#include "form_reader.h"
#include "forms.h"
#include "screenshot.h"
#include "std_controls.h"
#include "ui_test_support.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char* TestFormText = R"(object ShotForm: TForm
  Left = 10
  Top = 10
  BorderStyle = bsDialog
  Caption = 'Forms library test form'
  ClientHeight = 240
  ClientWidth = 360
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 12
    Caption = '&Notes'
    FocusControl = Memo1
  end
  object Label2: TLabel
    Left = 16
    Top = 150
    Caption = ' Comments '
    Color = clGreen
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
  end
  object Memo1: TMemo
    Left = 16
    Top = 30
    Width = 209
    Height = 105
    Lines.Strings = (
      'In the memo: the first line'
      ''
      'and a third one.')
    TabOrder = 0
  end
  object GetButt: TButton
    Left = 248
    Top = 30
    Width = 97
    Height = 25
    Caption = 'Get Criteria'
    TabOrder = 1
    TabStop = False
  end
  object ListBox1: TListBox
    Left = 248
    Top = 64
    Width = 97
    Height = 71
    ItemHeight = 13
    Items.Strings = (
      'OrderNo <|> = <|> 1003'
      'CustNo <|> > <|> 1500')
    TabOrder = 2
  end
  object BitBtn1: TBitBtn
    Left = 248
    Top = 176
    Width = 97
    Height = 41
    TabOrder = 3
    Kind = bkClose
  end
end
)";

TEST(Screenshot, TestFormIsWrittenWithItsControlsInPlace) {
    TTestApplication App;
    auto* Form = new TForm(App.Get());
    ReadFormText(Form, TestFormText, "shot_form.dfm");
    std::string Path = std::string(SIEVORA_SOURCE_DIR) + "/docs/ui_test_form.png";
    ASSERT_TRUE(GrabFormToPng(Form, Path));

    QImage Image(QString::fromStdString(Path));
    ASSERT_FALSE(Image.isNull());
    EXPECT_EQ(Image.size() / Image.devicePixelRatio(), QSize(360, 240));
    auto At = [&](int X, int Y) { return QColor(Image.pixel(X, Y)); };
    auto* Label2 = Form->FindChild<TLabel>("Label2");
    // The green label's background at its stored place, the memo's white inside its own.
    EXPECT_EQ(At(Label2->Left() + 1, Label2->Top() + 1), QColor(0, 0x80, 0));
    EXPECT_EQ(At(16 + 200, 30 + 95), Form->FindChild<TMemo>("Memo1")->Widget()->palette().color(QPalette::Base));
    // Between the controls the form's face shows.
    EXPECT_EQ(At(235, 100), Form->Widget()->palette().color(QPalette::Window));
}

} // namespace
