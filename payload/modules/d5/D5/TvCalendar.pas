{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvCalendar;

{ A month calendar that marks holidays and weekends. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids,
  TvConsts, TvUtils;

type
  TTvCalendar = class(TCustomControl)
  private
    FFirstDayOfWeek: Integer;
    FWeekendColor: TColor;
    FShowWeekNumbers: Boolean;
    procedure SetFirstDayOfWeek(Value: Integer);
    procedure SetWeekendColor(Value: TColor);
    procedure SetShowWeekNumbers(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property FirstDayOfWeek: Integer read FFirstDayOfWeek write SetFirstDayOfWeek default 1;
    property WeekendColor: TColor read FWeekendColor write SetWeekendColor;
    property ShowWeekNumbers: Boolean read FShowWeekNumbers write SetShowWeekNumbers default False;
  end;

implementation

constructor TTvCalendar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  ControlStyle := ControlStyle + [csOpaque];
  FFirstDayOfWeek := 1;
  FWeekendColor := clMaroon;
  FShowWeekNumbers := False;
end;

procedure TTvCalendar.Changed;
begin
  Invalidate;
end;

procedure TTvCalendar.SetFirstDayOfWeek(Value: Integer);
begin
  if FFirstDayOfWeek <> Value then
  begin
    FFirstDayOfWeek := Value;
    Changed;
  end;
end;

procedure TTvCalendar.SetWeekendColor(Value: TColor);
begin
  if FWeekendColor <> Value then
  begin
    FWeekendColor := Value;
    Changed;
  end;
end;

procedure TTvCalendar.SetShowWeekNumbers(Value: Boolean);
begin
  if FShowWeekNumbers <> Value then
  begin
    FShowWeekNumbers := Value;
    Changed;
  end;
end;

end.
