{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvColorEd;

{ Design-time editor for TTvPanel. }

{$I TvDefs.inc}

interface

uses
  Windows, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  DsgnIntf, TvPanel;

type
  TTvColorEdForm = class(TForm)
    btnOK: TButton;
    btnCancel: TButton;
    Bevel1: TBevel;
    cbScheme: TComboBox;
    lblScheme: TLabel;
  end;

  TTvColorEd = class(TComponentEditor)
  public
    procedure ExecuteVerb(Index: Integer); override;
    function GetVerb(Index: Integer): string; override;
    function GetVerbCount: Integer; override;
  end;

implementation

{$R *.DFM}

procedure TTvColorEd.ExecuteVerb(Index: Integer);
var
  Form: TTvColorEdForm;
begin
  Form := TTvColorEdForm.Create(Application);
  try
    Form.Caption := 'Colour Scheme';
    if Form.ShowModal = mrOK then
      Designer.Modified;
  finally
    Form.Free;
  end;
end;

function TTvColorEd.GetVerb(Index: Integer): string;
begin
  Result := 'Colour Scheme...';
end;

function TTvColorEd.GetVerbCount: Integer;
begin
  Result := 1;
end;

end.
