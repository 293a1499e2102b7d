object Form5: TForm5
  Left = 4
  Top = 2
  BorderStyle = bsDialog
  Caption = 'Sievora Demos'
  ClientHeight = 551
  ClientWidth = 221
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TButton
    Left = 22
    Top = 24
    Width = 161
    Height = 41
    Caption = 'Demo - 1'
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 22
    Top = 96
    Width = 161
    Height = 41
    Caption = 'Demo - 2'
    TabOrder = 1
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 22
    Top = 160
    Width = 161
    Height = 41
    Caption = 'Demo - 3'
    TabOrder = 2
    OnClick = Button3Click
  end
  object BitBtn1: TBitBtn
    Left = 24
    Top = 224
    Width = 153
    Height = 49
    TabOrder = 3
    Kind = bkClose
  end
end
