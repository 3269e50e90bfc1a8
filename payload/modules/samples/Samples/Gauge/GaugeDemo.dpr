program GaugeDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Gauge Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
