program SplitterDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Splitter Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
