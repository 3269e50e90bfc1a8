{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvButton;

{ A push button with a flat look, a glyph and a drop-down arrow. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvButton = class(TCustomControl)
  private
    FFlat: Boolean;
    FGlyphSpacing: Integer;
    FDropDownArrow: Boolean;
    FHotColor: TColor;
    procedure SetFlat(Value: Boolean);
    procedure SetGlyphSpacing(Value: Integer);
    procedure SetDropDownArrow(Value: Boolean);
    procedure SetHotColor(Value: TColor);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Flat: Boolean read FFlat write SetFlat default True;
    property GlyphSpacing: Integer read FGlyphSpacing write SetGlyphSpacing default 4;
    property DropDownArrow: Boolean read FDropDownArrow write SetDropDownArrow default False;
    property HotColor: TColor read FHotColor write SetHotColor;
  end;

implementation

constructor TTvButton.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FFlat := True;
  FGlyphSpacing := 4;
  FDropDownArrow := False;
  FHotColor := clHighlight;
end;

procedure TTvButton.Changed;
begin
  Invalidate;
end;

procedure TTvButton.SetFlat(Value: Boolean);
begin
  if FFlat <> Value then
  begin
    FFlat := Value;
    Changed;
  end;
end;

procedure TTvButton.SetGlyphSpacing(Value: Integer);
begin
  if FGlyphSpacing <> Value then
  begin
    FGlyphSpacing := Value;
    Changed;
  end;
end;

procedure TTvButton.SetDropDownArrow(Value: Boolean);
begin
  if FDropDownArrow <> Value then
  begin
    FDropDownArrow := Value;
    Changed;
  end;
end;

procedure TTvButton.SetHotColor(Value: TColor);
begin
  if FHotColor <> Value then
  begin
    FHotColor := Value;
    Changed;
  end;
end;

end.
