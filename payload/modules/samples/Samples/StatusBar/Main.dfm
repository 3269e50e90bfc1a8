object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Status Bar Demo'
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
  object stbMain: TTvStatusBar
    Left = 0
    Top = 241
    Width = 400
    Height = 19
    Align = alBottom
    ShowClock = True
    ShowKeys = True
    TabOrder = 0
  end
  object memText: TMemo
    Left = 0
    Top = 0
    Width = 400
    Height = 241
    Align = alClient
    OnChange = memTextChange
    TabOrder = 1
  end
end
