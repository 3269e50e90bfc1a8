object TvColorEdForm: TTvColorEdForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Colour Scheme'
  ClientHeight = 150
  ClientWidth = 280
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblScheme: TLabel
    Left = 8
    Top = 12
    Width = 80
    Height = 13
    Caption = '&Scheme:'
    FocusControl = cbScheme
  end
  object cbScheme: TComboBox
    Left = 96
    Top = 8
    Width = 176
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    TabOrder = 0
  end
  object Bevel1: TBevel
    Left = 8
    Top = 106
    Width = 264
    Height = 2
    Shape = bsTopLine
  end
  object btnOK: TButton
    Left = 112
    Top = 117
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object btnCancel: TButton
    Left = 196
    Top = 117
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
end
