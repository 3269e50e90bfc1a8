program HintDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Balloon Hint Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
