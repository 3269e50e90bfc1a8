object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Tabs Demo'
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
  object tabPages: TTvTabs
    Left = 8
    Top = 8
    Width = 384
    Height = 24
    CloseButtons = True
    OnChange = tabPagesChange
    TabOrder = 0
  end
  object memPage: TMemo
    Left = 8
    Top = 36
    Width = 384
    Height = 216
    TabOrder = 1
  end
end
