{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvMath;

{ Integer geometry used by the layout code. }

{$I TvDefs.inc}

interface

uses
  Windows;

function TvMulDivRound(A, B, C: Integer): Integer;
function TvRectWidth(const R: TRect): Integer;
function TvRectHeight(const R: TRect): Integer;
function TvCenterRect(const Outer: TRect; W, H: Integer): TRect;

implementation

function TvMulDivRound(A, B, C: Integer): Integer;
begin
  if C = 0 then
    Result := 0
  else
    Result := (Int64(A) * B + C div 2) div C;
end;

function TvRectWidth(const R: TRect): Integer;
begin
  Result := R.Right - R.Left;
end;

function TvRectHeight(const R: TRect): Integer;
begin
  Result := R.Bottom - R.Top;
end;

function TvCenterRect(const Outer: TRect; W, H: Integer): TRect;
begin
  Result.Left := Outer.Left + (TvRectWidth(Outer) - W) div 2;
  Result.Top := Outer.Top + (TvRectHeight(Outer) - H) div 2;
  Result.Right := Result.Left + W;
  Result.Bottom := Result.Top + H;
end;

end.
