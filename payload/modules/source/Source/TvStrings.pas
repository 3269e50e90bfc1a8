{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvStrings;

{ String helpers: splitting, padding and natural comparison. }

{$I TvDefs.inc}

interface

uses
  Classes;

function TvSplit(const S: string; Sep: Char; Parts: TStrings): Integer;
function TvPadLeft(const S: string; Width: Integer; Fill: Char): string;
function TvNaturalCompare(const A, B: string): Integer;

implementation

function TvSplit(const S: string; Sep: Char; Parts: TStrings): Integer;
var
  Start, I: Integer;
begin
  Parts.Clear;
  Start := 1;
  for I := 1 to Length(S) + 1 do
    if (I > Length(S)) or (S[I] = Sep) then
    begin
      Parts.Add(Copy(S, Start, I - Start));
      Start := I + 1;
    end;
  Result := Parts.Count;
end;

function TvPadLeft(const S: string; Width: Integer; Fill: Char): string;
begin
  Result := S;
  while Length(Result) < Width do
    Result := Fill + Result;
end;

function TvNaturalCompare(const A, B: string): Integer;
var
  I, J, NA, NB: Integer;
begin
  I := 1;
  J := 1;
  while (I <= Length(A)) and (J <= Length(B)) do
  begin
    if (A[I] in ['0'..'9']) and (B[J] in ['0'..'9']) then
    begin
      NA := 0;
      while (I <= Length(A)) and (A[I] in ['0'..'9']) do
      begin
        NA := NA * 10 + Ord(A[I]) - Ord('0');
        Inc(I);
      end;
      NB := 0;
      while (J <= Length(B)) and (B[J] in ['0'..'9']) do
      begin
        NB := NB * 10 + Ord(B[J]) - Ord('0');
        Inc(J);
      end;
      Result := NA - NB;
    end
    else
    begin
      Result := Ord(UpCase(A[I])) - Ord(UpCase(B[J]));
      Inc(I);
      Inc(J);
    end;
    if Result <> 0 then Exit;
  end;
  Result := (Length(A) - I) - (Length(B) - J);
end;

end.
