unit Main;

{ Splitter Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    lstLeft: TListBox;
    splMain: TTvSplitter;
    memRight: TMemo;
    procedure FormCreate(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.FormCreate(Sender: TObject);
begin
  lstLeft.Items.Add('Double-click the splitter');
end;

end.
