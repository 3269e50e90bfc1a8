object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Button Demo'
  ClientHeight = 260
  ClientWidth = 400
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
  object btnFlat: TTvButton
    Left = 16
    Top = 16
    Width = 120
    Height = 28
    Caption = 'Flat button'
    OnClick = btnFlatClick
    TabOrder = 0
  end
  object btnDrop: TTvButton
    Left = 16
    Top = 56
    Width = 120
    Height = 28
    Caption = 'Drop-down'
    DropDownArrow = True
    OnClick = btnDropClick
    TabOrder = 1
  end
  object lblClicks: TLabel
    Left = 160
    Top = 24
    Width = 100
    Height = 13
    Caption = 'No clicks yet'
  end
end
