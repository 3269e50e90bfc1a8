{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvSplitter;

{ A splitter that snaps its neighbour shut on a double click. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvSplitter = class(TGraphicControl)
  private
    FSnapSize: Integer;
    FBeveled: Boolean;
    procedure SetSnapSize(Value: Integer);
    procedure SetBeveled(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property SnapSize: Integer read FSnapSize write SetSnapSize default 20;
    property Beveled: Boolean read FBeveled write SetBeveled default True;
  end;

implementation

constructor TTvSplitter.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FSnapSize := 20;
  FBeveled := True;
end;

procedure TTvSplitter.Changed;
begin
  Invalidate;
end;

procedure TTvSplitter.SetSnapSize(Value: Integer);
begin
  if FSnapSize <> Value then
  begin
    FSnapSize := Value;
    Changed;
  end;
end;

procedure TTvSplitter.SetBeveled(Value: Boolean);
begin
  if FBeveled <> Value then
  begin
    FBeveled := Value;
    Changed;
  end;
end;

end.
