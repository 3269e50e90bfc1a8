{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvEdit;

{ An edit box that accepts only the characters of its EditKind. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvEditKind = (ekText, ekInteger, ekFloat, ekUpperCase);
  TTvEdit = class(TCustomEdit)
  private
    FEditKind: TTvEditKind;
    FAlignment: TAlignment;
    FFocusColor: TColor;
    procedure SetEditKind(Value: TTvEditKind);
    procedure SetAlignment(Value: TAlignment);
    procedure SetFocusColor(Value: TColor);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property EditKind: TTvEditKind read FEditKind write SetEditKind default ekText;
    property Alignment: TAlignment read FAlignment write SetAlignment default taLeftJustify;
    property FocusColor: TColor read FFocusColor write SetFocusColor;
  end;

implementation

constructor TTvEdit.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FEditKind := ekText;
  FAlignment := taLeftJustify;
  FFocusColor := clInfoBk;
end;

procedure TTvEdit.Changed;
begin
  Invalidate;
end;

procedure TTvEdit.SetEditKind(Value: TTvEditKind);
begin
  if FEditKind <> Value then
  begin
    FEditKind := Value;
    Changed;
  end;
end;

procedure TTvEdit.SetAlignment(Value: TAlignment);
begin
  if FAlignment <> Value then
  begin
    FAlignment := Value;
    Changed;
  end;
end;

procedure TTvEdit.SetFocusColor(Value: TColor);
begin
  if FFocusColor <> Value then
  begin
    FFocusColor := Value;
    Changed;
  end;
end;

end.
