unit Main;

{ Label Demo: a sample application of the Tavra Component Suite. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls, ExtCtrls,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs,
  TvCalendar, TvHint;

type
  TfrmMain = class(TForm)
    lblShadow: TTvLabel;
    lblOutline: TTvLabel;
    chkOutline: TCheckBox;
    procedure chkOutlineClick(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.DFM}

procedure TfrmMain.chkOutlineClick(Sender: TObject);
begin
  lblShadow.Outline := chkOutline.Checked;
end;

end.
