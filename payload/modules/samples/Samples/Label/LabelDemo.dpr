program LabelDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Label Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.Run;
end.
