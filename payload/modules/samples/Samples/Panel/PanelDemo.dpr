program PanelDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Panel Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
