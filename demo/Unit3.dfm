object Form3: TForm3
  Left = 107
  Top = 6
  BorderStyle = bsDialog
  Caption = 'TSievora Demo with a DBGrid'
  ClientHeight = 550
  ClientWidth = 551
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
  object Label1: TLabel
    Left = 18
    Top = 409
    Width = 135
    Height = 20
    Caption = 'Criteria Selected'
    Color = clGreen
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
  end
  object Label2: TLabel
    Left = 288
    Top = 409
    Width = 86
    Height = 20
    Caption = 'Comments'
    Color = clGreen
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWhite
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentColor = False
    ParentFont = False
  end
  object DBGrid1: TDBGrid
    Left = 16
    Top = 72
    Width = 521
    Height = 313
    DataSource = dmDemo.dsOrder
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
    Columns = <
      item
        FieldName = 'OrderNo'
        Visible = True
      end
      item
        FieldName = 'CustNo'
        Visible = True
      end
      item
        FieldName = 'SaleDate'
        Visible = True
      end
      item
        FieldName = 'Employee'
        Visible = True
      end
      item
        FieldName = 'ShipDate'
        Visible = True
      end
      item
        FieldName = 'EmpNo'
        Visible = True
      end
      item
        FieldName = 'PaymentMethod'
        Visible = True
      end
      item
        FieldName = 'ShipVIA'
        Visible = True
      end>
  end
  object DBNavigator1: TDBNavigator
    Left = 48
    Top = 8
    Width = 240
    Height = 25
    DataSource = dmDemo.dsOrder
    TabOrder = 1
  end
  object GetButt: TButton
    Left = 56
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Get Criteria'
    TabOrder = 2
    TabStop = False
    OnClick = GetButtClick
  end
  object SetButt: TButton
    Left = 160
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Execute'
    TabOrder = 3
    TabStop = False
    OnClick = SetButtClick
  end
  object ClearButt: TButton
    Left = 264
    Top = 40
    Width = 75
    Height = 25
    Caption = 'Clear'
    TabOrder = 4
    TabStop = False
    OnClick = ClearButtClick
  end
  object ListBox1: TListBox
    Left = 16
    Top = 432
    Width = 257
    Height = 97
    ItemHeight = 13
    TabOrder = 5
  end
  object Memo1: TMemo
    Left = 288
    Top = 432
    Width = 219
    Height = 96
    Lines.Strings = (
      'Memo1')
    TabOrder = 6
  end
  object svr: TSievora
    DataSource = dmDemo.dsOrder
    AsteriskAsWildCard = True
    CaseSensitive = False
    MatchMode = mmMatchAll
    VisibleRelOps = [roNotEqual, roGreaterThan, roLesserThan, roBetween, roNotBetween, roIsNull, roIsNotNull, roIn, roNotIn]
    Version = '1.0, Updated on 26Sep2000'
  end
end
