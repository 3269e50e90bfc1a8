{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvUtils;

{ Small routines that several components share. }

{$I TvDefs.inc}

interface

uses
  Windows, SysUtils, Graphics;

function TvBlend(Color1, Color2: TColor; Percent: Integer): TColor;
function TvClamp(Value, MinValue, MaxValue: Integer): Integer;
function TvIsDigits(const S: string): Boolean;
procedure TvFrameRect(Canvas: TCanvas; const R: TRect; Light, Dark: TColor);

implementation

function TvBlend(Color1, Color2: TColor; Percent: Integer): TColor;
var
  C1, C2: Longint;
begin
  C1 := ColorToRGB(Color1);
  C2 := ColorToRGB(Color2);
  Result := RGB(
    (GetRValue(C1) * (100 - Percent) + GetRValue(C2) * Percent) div 100,
    (GetGValue(C1) * (100 - Percent) + GetGValue(C2) * Percent) div 100,
    (GetBValue(C1) * (100 - Percent) + GetBValue(C2) * Percent) div 100);
end;

function TvClamp(Value, MinValue, MaxValue: Integer): Integer;
begin
  if Value < MinValue then
    Result := MinValue
  else if Value > MaxValue then
    Result := MaxValue
  else
    Result := Value;
end;

function TvIsDigits(const S: string): Boolean;
var
  I: Integer;
begin
  Result := S <> '';
  for I := 1 to Length(S) do
    if not (S[I] in ['0'..'9']) then
    begin
      Result := False;
      Exit;
    end;
end;

procedure TvFrameRect(Canvas: TCanvas; const R: TRect; Light, Dark: TColor);
begin
  with Canvas do
  begin
    Pen.Color := Light;
    PolyLine([Point(R.Left, R.Bottom - 1), Point(R.Left, R.Top), Point(R.Right - 1, R.Top)]);
    Pen.Color := Dark;
    PolyLine([Point(R.Right - 1, R.Top), Point(R.Right - 1, R.Bottom - 1), Point(R.Left - 1, R.Bottom - 1)]);
  end;
end;

end.
