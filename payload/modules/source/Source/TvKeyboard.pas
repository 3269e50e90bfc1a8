{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvKeyboard;

{ Keyboard state for the status bar's key panels. }

{$I TvDefs.inc}

interface

uses
  Windows;

function TvCapsLock: Boolean;
function TvNumLock: Boolean;
function TvScrollLock: Boolean;
function TvInsertMode: Boolean;

implementation

function KeyToggled(Key: Integer): Boolean;
begin
  Result := GetKeyState(Key) and 1 <> 0;
end;

function TvCapsLock: Boolean;
begin
  Result := KeyToggled(VK_CAPITAL);
end;

function TvNumLock: Boolean;
begin
  Result := KeyToggled(VK_NUMLOCK);
end;

function TvScrollLock: Boolean;
begin
  Result := KeyToggled(VK_SCROLL);
end;

function TvInsertMode: Boolean;
begin
  Result := KeyToggled(VK_INSERT);
end;

end.
