{ Tavra Component Suite v1.3 - Copyright (c) 1999-2000 Tavra Development }

unit TvConsts;

{ Texts and figures shared by the components. }

interface

const
  TvVersion = '1.3';
  TvPalettePage = 'Tavra';
  TvDefaultSpacing = 4;
  TvSnapThreshold = 20;

resourcestring
  STvAbout = 'Tavra Component Suite v%s';
  STvInvalidRange = 'The value %d lies outside the range %d to %d';
  STvInvalidChar = 'The character "%s" is not allowed here';
  STvNoColumn = 'Column %d does not exist';
  STvSortAscending = 'Sort ascending';
  STvSortDescending = 'Sort descending';
  STvCloseTab = 'Close tab';
  STvToday = 'Today';
  STvWeek = 'Wk';

implementation

end.
