object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Calendar Demo'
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
  object calMonth: TTvCalendar
    Left = 8
    Top = 8
    Width = 240
    Height = 180
    ShowWeekNumbers = True
    OnChange = calMonthChange
    TabOrder = 0
  end
  object lblDate: TLabel
    Left = 8
    Top = 200
    Width = 200
    Height = 13
    Caption = ''
  end
end
