object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Grid Demo'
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
  object grdData: TTvGrid
    Left = 8
    Top = 8
    Width = 384
    Height = 200
    SortColumn = 0
    TabOrder = 0
  end
  object btnRows: TButton
    Left = 8
    Top = 216
    Width = 90
    Height = 25
    Caption = '&Add rows...'
    OnClick = btnRowsClick
    TabOrder = 1
  end
end
