program ButtonDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Button Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
