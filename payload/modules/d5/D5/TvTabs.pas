{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvTabs;

{ A tab set with tabs at any edge and optional close buttons. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvTabPosition = (tpTop, tpBottom, tpLeft, tpRight);
  TTvTabs = class(TCustomControl)
  private
    FTabPosition: TTvTabPosition;
    FCloseButtons: Boolean;
    FTabIndex: Integer;
    procedure SetTabPosition(Value: TTvTabPosition);
    procedure SetCloseButtons(Value: Boolean);
    procedure SetTabIndex(Value: Integer);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property TabPosition: TTvTabPosition read FTabPosition write SetTabPosition default tpTop;
    property CloseButtons: Boolean read FCloseButtons write SetCloseButtons default False;
    property TabIndex: Integer read FTabIndex write SetTabIndex default -1;
  end;

implementation

constructor TTvTabs.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FTabPosition := tpTop;
  FCloseButtons := False;
  FTabIndex := -1;
end;

procedure TTvTabs.Changed;
begin
  Invalidate;
end;

procedure TTvTabs.SetTabPosition(Value: TTvTabPosition);
begin
  if FTabPosition <> Value then
  begin
    FTabPosition := Value;
    Changed;
  end;
end;

procedure TTvTabs.SetCloseButtons(Value: Boolean);
begin
  if FCloseButtons <> Value then
  begin
    FCloseButtons := Value;
    Changed;
  end;
end;

procedure TTvTabs.SetTabIndex(Value: Integer);
begin
  if FTabIndex <> Value then
  begin
    FTabIndex := Value;
    Changed;
  end;
end;

end.
