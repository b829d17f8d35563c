@echo off
rem Uciekaj przed oprychami: gra w tym oknie, a po ostatniej walce okno
rem czeka na klawisz, zeby dalo sie przeczytac koniec.
"%~dp0oprychy.exe"
set status=%errorlevel%
echo.
pause
exit /b %status%
