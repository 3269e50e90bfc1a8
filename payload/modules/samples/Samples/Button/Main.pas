unit Main;

{ Button Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    btnFlat: TTvButton;
    btnDrop: TTvButton;
    lblClicks: TLabel;
    procedure btnFlatClick(Sender: TObject);
    procedure btnDropClick(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.btnFlatClick(Sender: TObject);
begin
  lblClicks.Caption := 'The flat button was clicked';
end;

procedure TfrmMain.btnDropClick(Sender: TObject);
begin
  btnFlat.Flat := not btnFlat.Flat;
end;

end.
