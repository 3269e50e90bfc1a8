program SpinDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Spin Edit Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
