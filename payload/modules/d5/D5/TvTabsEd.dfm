object TvTabsEdForm: TTvTabsEdForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Tabs Editor'
  ClientHeight = 220
  ClientWidth = 300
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
  object memTabs: TMemo
    Left = 8
    Top = 8
    Width = 284
    Height = 160
    ScrollBars = ssVertical
    TabOrder = 0
  end
  object Bevel1: TBevel
    Left = 8
    Top = 176
    Width = 284
    Height = 2
    Shape = bsTopLine
  end
  object btnOK: TButton
    Left = 132
    Top = 187
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object btnCancel: TButton
    Left = 216
    Top = 187
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
end
