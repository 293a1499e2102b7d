object Form4: TForm4
  Left = 32
  Top = 81
  BorderStyle = bsDialog
  Caption = 'Sievora using DBGrid and TQuery'
  ClientHeight = 407
  ClientWidth = 740
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object DBNavigator1: TDBNavigator
    Left = 64
    Top = 8
    Width = 240
    Height = 25
    DataSource = dmDemo.dsOrderQry
    TabOrder = 0
  end
  object DBGrid1: TDBGrid
    Left = 24
    Top = 40
    Width = 689
    Height = 345
    DataSource = dmDemo.dsOrderQry
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object Button1: TButton
    Left = 328
    Top = 8
    Width = 75
    Height = 25
    Caption = 'GetCriteria'
    TabOrder = 2
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 416
    Top = 8
    Width = 75
    Height = 25
    Caption = 'SetFilter'
    TabOrder = 3
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 504
    Top = 8
    Width = 75
    Height = 25
    Caption = 'ClearFilter'
    TabOrder = 4
    OnClick = Button3Click
  end
  object q: TSievora
    DataSource = dmDemo.dsOrderQry
    AsteriskAsWildCard = True
    CaseSensitive = False
    MatchMode = mmMatchAll
    VisibleRelOps = [roNotEqual, roGreaterThan, roLesserThan, roBetween, roNotBetween, roIsNull, roIsNotNull, roIn, roNotIn]
    Version = '1.0, Updated on 26Sep2000'
  end
end
