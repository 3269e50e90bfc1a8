{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvSpin;

{ A numeric edit box with up and down buttons and a range. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvSpin = class(TCustomEdit)
  private
    FMinValue: Integer;
    FMaxValue: Integer;
    FIncrement: Integer;
    FWrap: Boolean;
    procedure SetMinValue(Value: Integer);
    procedure SetMaxValue(Value: Integer);
    procedure SetIncrement(Value: Integer);
    procedure SetWrap(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property MinValue: Integer read FMinValue write SetMinValue default 0;
    property MaxValue: Integer read FMaxValue write SetMaxValue default 100;
    property Increment: Integer read FIncrement write SetIncrement default 1;
    property Wrap: Boolean read FWrap write SetWrap default False;
  end;

implementation

constructor TTvSpin.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FMinValue := 0;
  FMaxValue := 100;
  FIncrement := 1;
  FWrap := False;
end;

procedure TTvSpin.Changed;
begin
  Invalidate;
end;

procedure TTvSpin.SetMinValue(Value: Integer);
begin
  if FMinValue <> Value then
  begin
    FMinValue := Value;
    Changed;
  end;
end;

procedure TTvSpin.SetMaxValue(Value: Integer);
begin
  if FMaxValue <> Value then
  begin
    FMaxValue := Value;
    Changed;
  end;
end;

procedure TTvSpin.SetIncrement(Value: Integer);
begin
  if FIncrement <> Value then
  begin
    FIncrement := Value;
    Changed;
  end;
end;

procedure TTvSpin.SetWrap(Value: Boolean);
begin
  if FWrap <> Value then
  begin
    FWrap := Value;
    Changed;
  end;
end;

end.
