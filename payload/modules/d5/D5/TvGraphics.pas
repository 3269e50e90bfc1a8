{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvGraphics;

{ Gradient and glyph drawing for the components. }

{$I TvDefs.inc}

interface

uses
  Windows, Graphics, TvUtils;

procedure TvGradient(Canvas: TCanvas; const R: TRect; StartColor, EndColor: TColor; Vertical: Boolean);
procedure TvDrawGlyph(Canvas: TCanvas; Glyph: TBitmap; X, Y: Integer; Enabled: Boolean);

implementation

procedure TvGradient(Canvas: TCanvas; const R: TRect; StartColor, EndColor: TColor; Vertical: Boolean);
var
  I, Size: Integer;
  Band: TRect;
begin
  if Vertical then Size := R.Bottom - R.Top else Size := R.Right - R.Left;
  if Size <= 0 then Exit;
  for I := 0 to Size - 1 do
  begin
    if Vertical then
      Band := Rect(R.Left, R.Top + I, R.Right, R.Top + I + 1)
    else
      Band := Rect(R.Left + I, R.Top, R.Left + I + 1, R.Bottom);
    Canvas.Brush.Color := TvBlend(StartColor, EndColor, I * 100 div Size);
    Canvas.FillRect(Band);
  end;
end;

procedure TvDrawGlyph(Canvas: TCanvas; Glyph: TBitmap; X, Y: Integer; Enabled: Boolean);
begin
  if (Glyph = nil) or Glyph.Empty then Exit;
  Glyph.Transparent := True;
  if Enabled then
    Canvas.Draw(X, Y, Glyph)
  else
  begin
    Canvas.Brush.Color := clBtnHighlight;
    Canvas.Draw(X + 1, Y + 1, Glyph);
    Canvas.Brush.Color := clBtnShadow;
    Canvas.Draw(X, Y, Glyph);
  end;
end;

end.
