unit Main;

{ Edit Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    edtNumber: TTvEdit;
    edtUpper: TTvEdit;
    btnShow: TButton;
    procedure btnShowClick(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.btnShowClick(Sender: TObject);
begin
  ShowMessage(edtNumber.Text + ' / ' + edtUpper.Text);
end;

end.
