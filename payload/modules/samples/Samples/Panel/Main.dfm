object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Panel Demo'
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
  object pnlGradient: TTvPanel
    Left = 16
    Top = 16
    Width = 360
    Height = 160
    Caption = 'Gradient panel'
    CaptionBar = True
    TabOrder = 0
  end
  object btnSwap: TButton
    Left = 16
    Top = 188
    Width = 100
    Height = 25
    Caption = '&Swap colours'
    OnClick = btnSwapClick
    TabOrder = 1
  end
end
