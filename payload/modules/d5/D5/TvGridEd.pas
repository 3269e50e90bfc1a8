{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvGridEd;

{ Design-time editor for TTvGrid. }

{$I TvDefs.inc}

interface

uses
  Windows, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  DsgnIntf, TvGrid;

type
  TTvGridEdForm = class(TForm)
    btnOK: TButton;
    btnCancel: TButton;
    Bevel1: TBevel;
    lstColumns: TListBox;
    btnAdd: TButton;
    btnDelete: TButton;
  end;

  TTvGridEd = class(TComponentEditor)
  public
    procedure ExecuteVerb(Index: Integer); override;
    function GetVerb(Index: Integer): string; override;
    function GetVerbCount: Integer; override;
  end;

implementation

{$R *.DFM}

procedure TTvGridEd.ExecuteVerb(Index: Integer);
var
  Form: TTvGridEdForm;
begin
  Form := TTvGridEdForm.Create(Application);
  try
    Form.Caption := 'Column Editor';
    if Form.ShowModal = mrOK then
      Designer.Modified;
  finally
    Form.Free;
  end;
end;

function TTvGridEd.GetVerb(Index: Integer): string;
begin
  Result := 'Column Editor...';
end;

function TTvGridEd.GetVerbCount: Integer;
begin
  Result := 1;
end;

end.
