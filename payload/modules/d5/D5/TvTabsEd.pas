{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvTabsEd;

{ Design-time editor for TTvTabs. }

{$I TvDefs.inc}

interface

uses
  Windows, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  DsgnIntf, TvTabs;

type
  TTvTabsEdForm = class(TForm)
    btnOK: TButton;
    btnCancel: TButton;
    Bevel1: TBevel;
    memTabs: TMemo;
  end;

  TTvTabsEd = class(TComponentEditor)
  public
    procedure ExecuteVerb(Index: Integer); override;
    function GetVerb(Index: Integer): string; override;
    function GetVerbCount: Integer; override;
  end;

implementation

{$R *.DFM}

procedure TTvTabsEd.ExecuteVerb(Index: Integer);
var
  Form: TTvTabsEdForm;
begin
  Form := TTvTabsEdForm.Create(Application);
  try
    Form.Caption := 'Tabs Editor';
    if Form.ShowModal = mrOK then
      Designer.Modified;
  finally
    Form.Free;
  end;
end;

function TTvTabsEd.GetVerb(Index: Integer): string;
begin
  Result := 'Tabs Editor...';
end;

function TTvTabsEd.GetVerbCount: Integer;
begin
  Result := 1;
end;

end.
