object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Balloon Hint Demo'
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
  OnCreate = FormCreate
  TextHeight = 13
  object hntBalloon: TTvHint
    Left = 0
    Top = 0
    HintColor = clInfoBk
  end
  object btnHover: TButton
    Left = 16
    Top = 16
    Width = 150
    Height = 25
    Caption = 'Point at me'
    Hint = 'A balloon hint'
    ShowHint = True
    TabOrder = 0
  end
end
