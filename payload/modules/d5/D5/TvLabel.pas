{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvLabel;

{ A label that draws its caption with a shadow or an outline. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvLabel = class(TCustomLabel)
  private
    FShadowColor: TColor;
    FShadowDepth: Integer;
    FOutline: Boolean;
    procedure SetShadowColor(Value: TColor);
    procedure SetShadowDepth(Value: Integer);
    procedure SetOutline(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property ShadowColor: TColor read FShadowColor write SetShadowColor;
    property ShadowDepth: Integer read FShadowDepth write SetShadowDepth default 2;
    property Outline: Boolean read FOutline write SetOutline default False;
  end;

implementation

constructor TTvLabel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FShadowColor := clBtnShadow;
  FShadowDepth := 2;
  FOutline := False;
end;

procedure TTvLabel.Changed;
begin
  Invalidate;
end;

procedure TTvLabel.SetShadowColor(Value: TColor);
begin
  if FShadowColor <> Value then
  begin
    FShadowColor := Value;
    Changed;
  end;
end;

procedure TTvLabel.SetShadowDepth(Value: Integer);
begin
  if FShadowDepth <> Value then
  begin
    FShadowDepth := Value;
    Changed;
  end;
end;

procedure TTvLabel.SetOutline(Value: Boolean);
begin
  if FOutline <> Value then
  begin
    FOutline := Value;
    Changed;
  end;
end;

end.
