{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvPanel;

{ A panel with a gradient background and a caption bar. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvPanel = class(TCustomPanel)
  private
    FStartColor: TColor;
    FEndColor: TColor;
    FCaptionBar: Boolean;
    FCaptionHeight: Integer;
    procedure SetStartColor(Value: TColor);
    procedure SetEndColor(Value: TColor);
    procedure SetCaptionBar(Value: Boolean);
    procedure SetCaptionHeight(Value: Integer);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property StartColor: TColor read FStartColor write SetStartColor;
    property EndColor: TColor read FEndColor write SetEndColor;
    property CaptionBar: Boolean read FCaptionBar write SetCaptionBar default True;
    property CaptionHeight: Integer read FCaptionHeight write SetCaptionHeight default 18;
  end;

implementation

constructor TTvPanel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FStartColor := clBtnFace;
  FEndColor := clBtnHighlight;
  FCaptionBar := True;
  FCaptionHeight := 18;
end;

procedure TTvPanel.Changed;
begin
  Invalidate;
end;

procedure TTvPanel.SetStartColor(Value: TColor);
begin
  if FStartColor <> Value then
  begin
    FStartColor := Value;
    Changed;
  end;
end;

procedure TTvPanel.SetEndColor(Value: TColor);
begin
  if FEndColor <> Value then
  begin
    FEndColor := Value;
    Changed;
  end;
end;

procedure TTvPanel.SetCaptionBar(Value: Boolean);
begin
  if FCaptionBar <> Value then
  begin
    FCaptionBar := Value;
    Changed;
  end;
end;

procedure TTvPanel.SetCaptionHeight(Value: Integer);
begin
  if FCaptionHeight <> Value then
  begin
    FCaptionHeight := Value;
    Changed;
  end;
end;

end.
