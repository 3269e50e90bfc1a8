unit Main;

{ Spin Edit Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    spnValue: TTvSpin;
    lblValue: TLabel;
    procedure spnValueChange(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.spnValueChange(Sender: TObject);
begin
  lblValue.Caption := IntToStr(spnValue.Value);
end;

end.
