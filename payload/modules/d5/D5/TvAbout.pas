{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvAbout;

{ Design-time editor for TTvButton. }

{$I TvDefs.inc}

interface

uses
  Windows, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  DsgnIntf, TvButton;

type
  TTvAboutForm = class(TForm)
    btnOK: TButton;
    btnCancel: TButton;
    Bevel1: TBevel;
    lblTitle: TLabel;
    lblVersion: TLabel;
  end;

  TTvAbout = class(TComponentEditor)
  public
    procedure ExecuteVerb(Index: Integer); override;
    function GetVerb(Index: Integer): string; override;
    function GetVerbCount: Integer; override;
  end;

implementation

{$R *.DFM}

procedure TTvAbout.ExecuteVerb(Index: Integer);
var
  Form: TTvAboutForm;
begin
  Form := TTvAboutForm.Create(Application);
  try
    Form.Caption := 'About Tavra Component Suite';
    if Form.ShowModal = mrOK then
      Designer.Modified;
  finally
    Form.Free;
  end;
end;

function TTvAbout.GetVerb(Index: Integer): string;
begin
  Result := 'About Tavra Component Suite...';
end;

function TTvAbout.GetVerbCount: Integer;
begin
  Result := 1;
end;

end.
