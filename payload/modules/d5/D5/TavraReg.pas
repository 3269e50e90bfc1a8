{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TavraReg;

{ Puts the components on the palette and binds their design-time editors. }

{$I TvDefs.inc}

interface

procedure Register;

implementation

{$R TavraReg.dcr}

uses
  Classes, DsgnIntf, TvConsts,
  TvButton, TvEdit, TvLabel, TvPanel, TvGrid, TvGauge, TvSplitter, TvStatusBar, TvSpin, TvTabs, TvCalendar, TvHint,
  TvAbout, TvGridEd, TvTabsEd, TvColorEd;

procedure Register;
begin
  RegisterComponents(TvPalettePage, [
    TTvButton, TTvEdit, TTvLabel, TTvPanel, TTvGrid, TTvGauge, TTvSplitter, TTvStatusBar, TTvSpin, TTvTabs, TTvCalendar, TTvHint]);
  RegisterComponentEditor(TTvButton, TTvAbout);
  RegisterComponentEditor(TTvGrid, TTvGridEd);
  RegisterComponentEditor(TTvTabs, TTvTabsEd);
  RegisterComponentEditor(TTvPanel, TTvColorEd);
end;

end.
