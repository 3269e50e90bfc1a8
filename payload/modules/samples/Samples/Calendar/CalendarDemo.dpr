program CalendarDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Calendar Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
