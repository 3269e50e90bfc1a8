{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvRegistry;

{ Stores component settings under the application's registry key. }

{$I TvDefs.inc}

interface

uses
  Controls, Registry;

procedure TvSaveBounds(const Key: string; Control: TControl);
procedure TvLoadBounds(const Key: string; Control: TControl);

implementation

procedure TvSaveBounds(const Key: string; Control: TControl);
var
  Reg: TRegistry;
begin
  Reg := TRegistry.Create;
  try
    if Reg.OpenKey(Key, True) then
    begin
      Reg.WriteInteger(Control.Name + '.Left', Control.Left);
      Reg.WriteInteger(Control.Name + '.Top', Control.Top);
      Reg.WriteInteger(Control.Name + '.Width', Control.Width);
      Reg.WriteInteger(Control.Name + '.Height', Control.Height);
    end;
  finally
    Reg.Free;
  end;
end;

procedure TvLoadBounds(const Key: string; Control: TControl);
var
  Reg: TRegistry;
begin
  Reg := TRegistry.Create;
  try
    if Reg.OpenKey(Key, False) and Reg.ValueExists(Control.Name + '.Left') then
      Control.SetBounds(
        Reg.ReadInteger(Control.Name + '.Left'), Reg.ReadInteger(Control.Name + '.Top'),
        Reg.ReadInteger(Control.Name + '.Width'), Reg.ReadInteger(Control.Name + '.Height'));
  finally
    Reg.Free;
  end;
end;

end.
