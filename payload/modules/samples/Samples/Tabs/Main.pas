unit Main;

{ Tabs Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    tabPages: TTvTabs;
    memPage: TMemo;
    procedure tabPagesChange(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.tabPagesChange(Sender: TObject);
begin
  memPage.Lines.Text := 'Page ' + IntToStr(tabPages.TabIndex + 1);
end;

end.
