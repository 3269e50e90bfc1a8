object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Mini Explorer'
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
  object pnlTop: TTvPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 32
    Align = alTop
    CaptionBar = False
    TabOrder = 0
  end
  object grdFiles: TTvGrid
    Left = 0
    Top = 32
    Width = 400
    Height = 209
    Align = alClient
    TabOrder = 1
  end
  object stbFiles: TTvStatusBar
    Left = 0
    Top = 241
    Width = 400
    Height = 19
    Align = alBottom
    TabOrder = 2
  end
end
