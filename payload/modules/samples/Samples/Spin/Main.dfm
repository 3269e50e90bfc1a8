object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Spin Edit Demo'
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
  object spnValue: TTvSpin
    Left = 16
    Top = 16
    Width = 80
    Height = 21
    MaxValue = 10
    Wrap = True
    OnChange = spnValueChange
    TabOrder = 0
  end
  object lblValue: TLabel
    Left = 112
    Top = 20
    Width = 60
    Height = 13
    Caption = '0'
  end
end
