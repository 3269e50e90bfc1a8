program ExplorerDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Mini Explorer';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
