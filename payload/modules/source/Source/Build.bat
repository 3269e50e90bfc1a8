@echo off
rem Rebuilds the Delphi 5 packages from this folder.
rem Run it from the Source folder of the installation.

set DCC=dcc32.exe
set OPTS=-B -Q -$D- -$L- -N..\D5 -U..\D5;. -I..\D5;.

%DCC% %OPTS% ..\D5\TavraD5R.dpk
if errorlevel 1 goto failed
%DCC% %OPTS% -LUTavraD5R ..\D5\TavraD5D.dpk
if errorlevel 1 goto failed
echo Packages built.
goto end

:failed
echo Build failed.

:end
