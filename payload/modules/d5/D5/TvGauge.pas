{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvGauge;

{ A progress gauge drawn as a bar, a pie or a needle. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvGaugeKind = (gkBar, gkPie, gkNeedle);
  TTvGauge = class(TGraphicControl)
  private
    FKind: TTvGaugeKind;
    FMinValue: Integer;
    FMaxValue: Integer;
    FProgress: Integer;
    procedure SetKind(Value: TTvGaugeKind);
    procedure SetMinValue(Value: Integer);
    procedure SetMaxValue(Value: Integer);
    procedure SetProgress(Value: Integer);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Kind: TTvGaugeKind read FKind write SetKind default gkBar;
    property MinValue: Integer read FMinValue write SetMinValue default 0;
    property MaxValue: Integer read FMaxValue write SetMaxValue default 100;
    property Progress: Integer read FProgress write SetProgress default 0;
  end;

implementation

constructor TTvGauge.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FKind := gkBar;
  FMinValue := 0;
  FMaxValue := 100;
  FProgress := 0;
end;

procedure TTvGauge.Changed;
begin
  Invalidate;
end;

procedure TTvGauge.SetKind(Value: TTvGaugeKind);
begin
  if FKind <> Value then
  begin
    FKind := Value;
    Changed;
  end;
end;

procedure TTvGauge.SetMinValue(Value: Integer);
begin
  if FMinValue <> Value then
  begin
    FMinValue := Value;
    Changed;
  end;
end;

procedure TTvGauge.SetMaxValue(Value: Integer);
begin
  if FMaxValue <> Value then
  begin
    FMaxValue := Value;
    Changed;
  end;
end;

procedure TTvGauge.SetProgress(Value: Integer);
begin
  if FProgress <> Value then
  begin
    FProgress := Value;
    Changed;
  end;
end;

end.
