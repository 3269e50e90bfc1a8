object TvAboutForm: TTvAboutForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'About Tavra Component Suite'
  ClientHeight = 160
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
  object lblTitle: TLabel
    Left = 16
    Top = 16
    Width = 180
    Height = 13
    Caption = 'Tavra Component Suite'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblVersion: TLabel
    Left = 16
    Top = 40
    Width = 60
    Height = 13
    Caption = 'Version 1.3'
  end
  object Bevel1: TBevel
    Left = 8
    Top = 116
    Width = 284
    Height = 2
    Shape = bsTopLine
  end
  object btnOK: TButton
    Left = 132
    Top = 127
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object btnCancel: TButton
    Left = 216
    Top = 127
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
end
