object Form1: TForm1
  Left = 98
  Top = 7
  BorderStyle = bsDialog
  Caption = 'Sievora  Demo'
  ClientHeight = 518
  ClientWidth = 549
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
    Left = 88
    Top = 56
    Width = 40
    Height = 13
    Caption = 'OrderNo'
    FocusControl = DBEdit1
  end
  object Label2: TLabel
    Left = 88
    Top = 96
    Width = 35
    Height = 13
    Caption = 'CustNo'
    FocusControl = DBEdit2
  end
  object Label3: TLabel
    Left = 88
    Top = 136
    Width = 44
    Height = 13
    Caption = 'SaleDate'
    FocusControl = DBEdit3
  end
  object Label4: TLabel
    Left = 88
    Top = 176
    Width = 44
    Height = 13
    Caption = 'ShipDate'
    FocusControl = DBEdit4
  end
  object Label5: TLabel
    Left = 88
    Top = 216
    Width = 35
    Height = 13
    Caption = 'EmpNo'
    FocusControl = DBEdit5
  end
  object Label6: TLabel
    Left = 88
    Top = 256
    Width = 29
    Height = 13
    Caption = 'Terms'
    FocusControl = DBEdit6
  end
  object Label7: TLabel
    Left = 88
    Top = 296
    Width = 77
    Height = 13
    Caption = 'PaymentMethod'
    FocusControl = DBEdit7
  end
  object Label8: TLabel
    Left = 160
    Top = 96
    Width = 44
    Height = 13
    Caption = 'Customer'
  end
  object Label9: TLabel
    Left = 232
    Top = 288
    Width = 46
    Height = 13
    Caption = 'Employee'
    FocusControl = DBLookupComboBox2
  end
  object Label10: TLabel
    Left = 59
    Top = 352
    Width = 96
    Height = 20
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
  object DBNavigator1: TDBNavigator
    Left = 56
    Top = 8
    Width = 240
    Height = 25
    DataSource = dmDemo.dsOrder
    TabOrder = 0
  end
  object DBEdit1: TDBEdit
    Left = 88
    Top = 72
    Width = 64
    Height = 21
    DataField = 'OrderNo'
    DataSource = dmDemo.dsOrder
    TabOrder = 1
  end
  object DBEdit2: TDBEdit
    Left = 88
    Top = 112
    Width = 64
    Height = 21
    DataField = 'CustNo'
    DataSource = dmDemo.dsOrder
    TabOrder = 2
  end
  object DBEdit3: TDBEdit
    Left = 88
    Top = 152
    Width = 112
    Height = 21
    DataField = 'SaleDate'
    DataSource = dmDemo.dsOrder
    TabOrder = 3
  end
  object DBEdit4: TDBEdit
    Left = 88
    Top = 192
    Width = 112
    Height = 21
    DataField = 'ShipDate'
    DataSource = dmDemo.dsOrder
    TabOrder = 4
  end
  object DBEdit5: TDBEdit
    Left = 88
    Top = 232
    Width = 64
    Height = 21
    DataField = 'EmpNo'
    DataSource = dmDemo.dsOrder
    TabOrder = 5
  end
  object DBEdit6: TDBEdit
    Left = 88
    Top = 272
    Width = 97
    Height = 21
    DataField = 'Terms'
    DataSource = dmDemo.dsOrder
    TabOrder = 6
  end
  object DBEdit7: TDBEdit
    Left = 88
    Top = 312
    Width = 46
    Height = 21
    DataField = 'PaymentMethod'
    DataSource = dmDemo.dsOrder
    TabOrder = 7
  end
  object DBLookupComboBox1: TDBLookupComboBox
    Left = 160
    Top = 112
    Width = 209
    Height = 21
    DataField = 'CustNo'
    DataSource = dmDemo.dsOrder
    KeyField = 'CustNo'
    ListField = 'Company'
    ListSource = dmDemo.dsCustomer
    TabOrder = 8
  end
  object GetButt: TButton
    Left = 416
    Top = 16
    Width = 75
    Height = 25
    Caption = 'Get Criteria'
    TabOrder = 9
    TabStop = False
    OnClick = GetButtClick
  end
  object SetButt: TButton
    Left = 416
    Top = 72
    Width = 75
    Height = 25
    Caption = 'Execute'
    TabOrder = 10
    TabStop = False
    OnClick = SetButtClick
  end
  object ClearButt: TButton
    Left = 416
    Top = 128
    Width = 75
    Height = 25
    Caption = 'Clear'
    TabOrder = 11
    TabStop = False
    OnClick = ClearButtClick
  end
  object Memo1: TMemo
    Left = 56
    Top = 376
    Width = 409
    Height = 121
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    Lines.Strings = (
      'In the above demonstration you will see that TDBLookUpCombo  '
      'box and  DBComboBox has been used.  '
      ''
      'Also see that DBRadioGroup has been used. '
      ''
      'The Employee Name is a Lookup field in the Order Table.'
      ''
      '')
    ParentFont = False
    TabOrder = 12
  end
  object DBRadioGroup1: TDBRadioGroup
    Left = 224
    Top = 144
    Width = 169
    Height = 129
    Caption = ' Shipped Via '
    DataField = 'ShipVIA'
    DataSource = dmDemo.dsOrder
    Items.Strings = (
      'UPS'
      'US Mail'
      'Fed Ex'
      'DHL'
      'Emery')
    TabOrder = 13
    Values.Strings = (
      'UPS'
      'US Mail'
      'Fed Ex'
      'DHL'
      'Emery')
  end
  object DBLookupComboBox2: TDBLookupComboBox
    Left = 232
    Top = 304
    Width = 164
    Height = 21
    DataField = 'Employee'
    DataSource = dmDemo.dsOrder
    TabOrder = 14
  end
  object Svr: TSievora
    DataSource = dmDemo.dsOrder
    AsteriskAsWildCard = True
    CaseSensitive = False
    MatchMode = mmMatchAll
    VisibleRelOps = [roNotEqual, roGreaterThan, roLesserThan, roBetween, roNotBetween, roIsNull, roIsNotNull, roIn, roNotIn]
    Version = '1.0, Updated on 26Sep2000'
  end
end
