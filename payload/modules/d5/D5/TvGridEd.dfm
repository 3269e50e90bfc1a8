object TvGridEdForm: TTvGridEdForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Column Editor'
  ClientHeight = 240
  ClientWidth = 320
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
  object lstColumns: TListBox
    Left = 8
    Top = 8
    Width = 216
    Height = 180
    ItemHeight = 13
    TabOrder = 0
  end
  object btnAdd: TButton
    Left = 232
    Top = 8
    Width = 80
    Height = 25
    Caption = '&Add'
    TabOrder = 1
  end
  object btnDelete: TButton
    Left = 232
    Top = 40
    Width = 80
    Height = 25
    Caption = '&Delete'
    TabOrder = 2
  end
  object Bevel1: TBevel
    Left = 8
    Top = 196
    Width = 304
    Height = 2
    Shape = bsTopLine
  end
  object btnOK: TButton
    Left = 152
    Top = 207
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object btnCancel: TButton
    Left = 236
    Top = 207
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
end
