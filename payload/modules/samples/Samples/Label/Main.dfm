object frmMain: TfrmMain
  Left = 200
  Top = 120
  Caption = 'Label Demo'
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
  object lblShadow: TTvLabel
    Left = 16
    Top = 16
    Width = 200
    Height = 24
    Caption = 'Shadowed text'
    ShadowDepth = 3
  end
  object lblOutline: TTvLabel
    Left = 16
    Top = 56
    Width = 200
    Height = 24
    Caption = 'Outlined text'
    Outline = True
  end
  object chkOutline: TCheckBox
    Left = 16
    Top = 100
    Width = 120
    Height = 17
    Caption = '&Outline'
    OnClick = chkOutlineClick
    TabOrder = 0
  end
end
