program StatusDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Status Bar Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
