program GridDemo;

uses
  Forms,
  Main in 'Main.pas' {frmMain},
  Rows in 'Rows.pas' {frmRows};

{$R *.RES}

begin
  Application.Initialize;
  Application.Title := 'Grid Demo';
  Application.CreateForm(TfrmMain, frmMain);
  Application.CreateForm(TfrmRows, frmRows);
  Application.Run;
end.
