unit Main;

{ Panel Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    pnlGradient: TTvPanel;
    btnSwap: TButton;
    procedure btnSwapClick(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.btnSwapClick(Sender: TObject);
begin
  with pnlGradient do
  begin
    Tag := StartColor;
    StartColor := EndColor;
    EndColor := Tag;
  end;
end;

end.
