object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Splitter Demo'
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
  object lstLeft: TListBox
    Left = 0
    Top = 0
    Width = 150
    Height = 260
    Align = alLeft
    ItemHeight = 13
    TabOrder = 0
  end
  object splMain: TTvSplitter
    Left = 150
    Top = 0
    Width = 4
    Height = 260
    Align = alLeft
    SnapSize = 40
  end
  object memRight: TMemo
    Left = 154
    Top = 0
    Width = 246
    Height = 260
    Align = alClient
    TabOrder = 1
  end
end
