object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Edit Demo'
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
  object edtNumber: TTvEdit
    Left = 16
    Top = 16
    Width = 150
    Height = 21
    EditKind = ekInteger
    TabOrder = 0
  end
  object edtUpper: TTvEdit
    Left = 16
    Top = 48
    Width = 150
    Height = 21
    EditKind = ekUpperCase
    TabOrder = 1
  end
  object btnShow: TButton
    Left = 16
    Top = 84
    Width = 75
    Height = 25
    Caption = '&Show'
    OnClick = btnShowClick
    TabOrder = 2
  end
end
