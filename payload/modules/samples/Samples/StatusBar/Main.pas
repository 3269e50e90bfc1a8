unit Main;

{ Status Bar Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    stbMain: TTvStatusBar;
    memText: TMemo;
    procedure memTextChange(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.memTextChange(Sender: TObject);
begin
  stbMain.Hint := Format('%d lines', [memText.Lines.Count]);
end;

end.
