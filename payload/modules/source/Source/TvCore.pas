{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvCore;

{ Base classes of the suite: change notification and the update lock. }

{$I TvDefs.inc}

interface

uses
  Classes;

type
  TTvNotifyList = class
  private
    FItems: TList;
    FUpdateCount: Integer;
    FPending: Boolean;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(Event: TNotifyEvent);
    procedure BeginUpdate;
    procedure EndUpdate;
    procedure Notify(Sender: TObject);
  end;

implementation

type
  PMethod = ^TMethod;

constructor TTvNotifyList.Create;
begin
  inherited Create;
  FItems := TList.Create;
end;

destructor TTvNotifyList.Destroy;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    Dispose(PMethod(FItems[I]));
  FItems.Free;
  inherited Destroy;
end;

procedure TTvNotifyList.Add(Event: TNotifyEvent);
var
  M: PMethod;
begin
  New(M);
  M^ := TMethod(Event);
  FItems.Add(M);
end;

procedure TTvNotifyList.BeginUpdate;
begin
  Inc(FUpdateCount);
end;

procedure TTvNotifyList.EndUpdate;
begin
  Dec(FUpdateCount);
  if (FUpdateCount = 0) and FPending then
  begin
    FPending := False;
    Notify(nil);
  end;
end;

procedure TTvNotifyList.Notify(Sender: TObject);
var
  I: Integer;
begin
  if FUpdateCount > 0 then
  begin
    FPending := True;
    Exit;
  end;
  for I := 0 to FItems.Count - 1 do
    TNotifyEvent(PMethod(FItems[I])^)(Sender);
end;

end.
