{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvDates;

{ Date helpers for the calendar: week numbers and holidays. }

{$I TvDefs.inc}

interface

uses
  SysUtils;

function TvWeekOfYear(D: TDateTime): Integer;
function TvIsWeekend(D: TDateTime): Boolean;
function TvEasterSunday(Year: Word): TDateTime;

implementation

function TvWeekOfYear(D: TDateTime): Integer;
var
  Y, M, Day: Word;
  Thursday, FirstThursday: TDateTime;
begin
  Thursday := D - ((DayOfWeek(D) + 5) mod 7) + 3;
  DecodeDate(Thursday, Y, M, Day);
  FirstThursday := EncodeDate(Y, 1, 1);
  Result := Trunc(Thursday - FirstThursday) div 7 + 1;
end;

function TvIsWeekend(D: TDateTime): Boolean;
begin
  Result := DayOfWeek(D) in [1, 7];
end;

function TvEasterSunday(Year: Word): TDateTime;
var
  A, B, C, D, E, F, G, H, I, K, L, M: Integer;
begin
  A := Year mod 19;
  B := Year div 100;
  C := Year mod 100;
  D := B div 4;
  E := B mod 4;
  F := (B + 8) div 25;
  G := (B - F + 1) div 3;
  H := (19 * A + B - D - G + 15) mod 30;
  I := C div 4;
  K := C mod 4;
  L := (32 + 2 * E + 2 * I - H - K) mod 7;
  M := (A + 11 * H + 22 * L) div 451;
  Result := EncodeDate(Year, (H + L - 7 * M + 114) div 31, (H + L - 7 * M + 114) mod 31 + 1);
end;

end.
