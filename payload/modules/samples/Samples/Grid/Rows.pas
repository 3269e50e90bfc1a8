unit Rows;

{ Asks how many rows the grid demo should add. }

interface

uses
  Windows, SysUtils, Classes, Controls, Forms, StdCtrls, TvSpin;

type
  TfrmRows = class(TForm)
    lblCount: TLabel;
    spnCount: TTvSpin;
    btnOK: TButton;
    btnCancel: TButton;
  end;

var
  frmRows: TfrmRows;

implementation

{$R *.DFM}

end.
