{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvGrid;

{ A string grid with sortable columns and per-column alignment. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvGrid = class(TCustomGrid)
  private
    FSortColumn: Integer;
    FSortAscending: Boolean;
    FStripeColor: TColor;
    procedure SetSortColumn(Value: Integer);
    procedure SetSortAscending(Value: Boolean);
    procedure SetStripeColor(Value: TColor);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property SortColumn: Integer read FSortColumn write SetSortColumn default -1;
    property SortAscending: Boolean read FSortAscending write SetSortAscending default True;
    property StripeColor: TColor read FStripeColor write SetStripeColor;
  end;

implementation

constructor TTvGrid.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FSortColumn := -1;
  FSortAscending := True;
  FStripeColor := clWindow;
end;

procedure TTvGrid.Changed;
begin
  Invalidate;
end;

procedure TTvGrid.SetSortColumn(Value: Integer);
begin
  if FSortColumn <> Value then
  begin
    FSortColumn := Value;
    Changed;
  end;
end;

procedure TTvGrid.SetSortAscending(Value: Boolean);
begin
  if FSortAscending <> Value then
  begin
    FSortAscending := Value;
    Changed;
  end;
end;

procedure TTvGrid.SetStripeColor(Value: TColor);
begin
  if FStripeColor <> Value then
  begin
    FStripeColor := Value;
    Changed;
  end;
end;

end.
