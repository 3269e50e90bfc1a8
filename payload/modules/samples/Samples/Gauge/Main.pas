unit Main;

{ Gauge Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    gauBar: TTvGauge;
    gauPie: TTvGauge;
    tmrStep: TTimer;
    procedure tmrStepTimer(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.tmrStepTimer(Sender: TObject);
begin
  gauBar.Progress := (gauBar.Progress + 1) mod 101;
  gauPie.Progress := gauBar.Progress;
end;

end.
