{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvPaintEdit;

{ Painting of edit boxes, kept apart so that a theme can replace it. }

{$I TvDefs.inc}

interface

uses
  Windows, Graphics, TvGraphics, TvUtils;

type
  TTvPaintState = (psNormal, psHot, psDown, psDisabled, psFocused);

procedure TvPaintEditFrame(Canvas: TCanvas; const R: TRect; State: TTvPaintState; Color: TColor);

implementation

procedure TvPaintEditFrame(Canvas: TCanvas; const R: TRect; State: TTvPaintState; Color: TColor);
var
  Face: TColor;
begin
  case State of
    psHot: Face := TvBlend(Color, clHighlight, 15);
    psDown: Face := TvBlend(Color, clBtnShadow, 30);
    psDisabled: Face := TvBlend(Color, clBtnFace, 60);
  else
    Face := Color;
  end;
  Canvas.Brush.Color := Face;
  Canvas.FillRect(R);
  if State = psDown then
    TvFrameRect(Canvas, R, clBtnShadow, clBtnHighlight)
  else
    TvFrameRect(Canvas, R, clBtnHighlight, clBtnShadow);
  if State = psFocused then
    Canvas.DrawFocusRect(Rect(R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3));
end;

end.
