{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvHint;

{ Replaces the application's hint window with a balloon-style one. }

{$I TvDefs.inc}

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, StdCtrls, ExtCtrls, Grids, Forms,
  TvConsts, TvUtils;

type
  TTvHint = class(TComponent)
  private
    FActive: Boolean;
    FHintColor: TColor;
    FRounded: Boolean;
    procedure SetActive(Value: Boolean);
    procedure SetHintColor(Value: TColor);
    procedure SetRounded(Value: Boolean);
  protected
    procedure Changed; virtual;
  public
    constructor Create(AOwner: TComponent); override;
  published
    property Active: Boolean read FActive write SetActive default True;
    property HintColor: TColor read FHintColor write SetHintColor;
    property Rounded: Boolean read FRounded write SetRounded default True;
  end;

implementation

constructor TTvHint.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FActive := True;
  FHintColor := clInfoBk;
  FRounded := True;
end;

procedure TTvHint.Changed;
begin
  if not (csLoading in ComponentState) then
    Application.HintColor := FHintColor;
end;

procedure TTvHint.SetActive(Value: Boolean);
begin
  if FActive <> Value then
  begin
    FActive := Value;
    Changed;
  end;
end;

procedure TTvHint.SetHintColor(Value: TColor);
begin
  if FHintColor <> Value then
  begin
    FHintColor := Value;
    Changed;
  end;
end;

procedure TTvHint.SetRounded(Value: Boolean);
begin
  if FRounded <> Value then
  begin
    FRounded := Value;
    Changed;
  end;
end;

end.
