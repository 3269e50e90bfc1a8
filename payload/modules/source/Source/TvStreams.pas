{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvStreams;

{ Reading and writing the suite's settings as binary streams. }

{$I TvDefs.inc}

interface

uses
  Classes;

procedure TvWriteString(Stream: TStream; const S: string);
function TvReadString(Stream: TStream): string;
procedure TvWriteInteger(Stream: TStream; Value: Integer);
function TvReadInteger(Stream: TStream): Integer;

implementation

procedure TvWriteString(Stream: TStream; const S: string);
begin
  TvWriteInteger(Stream, Length(S));
  if S <> '' then
    Stream.WriteBuffer(S[1], Length(S));
end;

function TvReadString(Stream: TStream): string;
var
  Len: Integer;
begin
  Len := TvReadInteger(Stream);
  if (Len < 0) or (Len > Stream.Size - Stream.Position) then
    raise EReadError.Create('Invalid string length');
  SetLength(Result, Len);
  if Len > 0 then
    Stream.ReadBuffer(Result[1], Len);
end;

procedure TvWriteInteger(Stream: TStream; Value: Integer);
begin
  Stream.WriteBuffer(Value, SizeOf(Value));
end;

function TvReadInteger(Stream: TStream): Integer;
begin
  Stream.ReadBuffer(Result, SizeOf(Result));
end;

end.
