program TabsDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Tabs Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
