object frmRows: TfrmRows
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Add Rows'
  ClientHeight = 100
  ClientWidth = 220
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
  object lblCount: TLabel
    Left = 8
    Top = 12
    Width = 80
    Height = 13
    Caption = '&Rows to add:'
    FocusControl = spnCount
  end
  object spnCount: TTvSpin
    Left = 96
    Top = 8
    Width = 60
    Height = 21
    MinValue = 1
    MaxValue = 1000
    TabOrder = 0
  end
  object btnOK: TButton
    Left = 56
    Top = 64
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 136
    Top = 64
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
