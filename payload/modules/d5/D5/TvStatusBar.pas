{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvStatusBar;

{ A status bar whose panels can hold a clock, key states or a gauge. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvStatusBar = class(TCustomControl)
  private
    FShowClock: Boolean;
    FShowKeys: Boolean;
    FSizeGrip: Boolean;
    procedure SetShowClock(Value: Boolean);
    procedure SetShowKeys(Value: Boolean);
    procedure SetSizeGrip(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property ShowClock: Boolean read FShowClock write SetShowClock default False;
    property ShowKeys: Boolean read FShowKeys write SetShowKeys default False;
    property SizeGrip: Boolean read FSizeGrip write SetSizeGrip default True;
  end;

implementation

constructor TTvStatusBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FShowClock := False;
  FShowKeys := False;
  FSizeGrip := True;
end;

procedure TTvStatusBar.Changed;
begin
  Invalidate;
end;

procedure TTvStatusBar.SetShowClock(Value: Boolean);
begin
  if FShowClock <> Value then
  begin
    FShowClock := Value;
    Changed;
  end;
end;

procedure TTvStatusBar.SetShowKeys(Value: Boolean);
begin
  if FShowKeys <> Value then
  begin
    FShowKeys := Value;
    Changed;
  end;
end;

procedure TTvStatusBar.SetSizeGrip(Value: Boolean);
begin
  if FSizeGrip <> Value then
  begin
    FSizeGrip := Value;
    Changed;
  end;
end;

end.
