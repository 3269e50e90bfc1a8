program EditDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Edit Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
