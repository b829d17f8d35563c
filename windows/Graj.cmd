@echo off
rem Uciekaj przed oprychami: gra w tym oknie, a po ostatniej walce okno
rem czeka na klawisz, zeby dalo sie przeczytac koniec.
rem Folder gry moze miec w nazwie kazdy znak, takze wykrzyknik i znak
rem procentu: nie czyta ich tu opozniona zamiana zmiennych, nawet gdy cmd
rem ma ja wlaczona.
setlocal EnableExtensions DisableDelayedExpansion
title Oprychy
"%~dp0oprychy.exe"
set status=%errorlevel%
echo.
pause
exit /b %status%
