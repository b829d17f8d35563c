@echo off
rem Uciekaj przed oprychami: gra w tym oknie, a po ostatniej walce okno
rem czeka na klawisz, zeby dalo sie przeczytac koniec.
title Oprychy
"%~dp0oprychy.exe"
set status=%errorlevel%
echo.
pause
exit /b %status%
