object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Gauge Demo'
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
  object gauBar: TTvGauge
    Left = 16
    Top = 16
    Width = 360
    Height = 24
    Kind = gkBar
  end
  object gauPie: TTvGauge
    Left = 16
    Top = 56
    Width = 100
    Height = 100
    Kind = gkPie
  end
  object tmrStep: TTimer
    Left = 0
    Top = 0
    Interval = 100
    OnTimer = tmrStepTimer
  end
end
