# The launcher's path as a desktop entry's Exec writes one argument,
# whatever the folder's name, as freedesktop.org's Desktop Entry rules have it:
# bare where the path has none of its reserved characters (a blank, tab,
# " ' \ > < ~ | & ; $ * ? # ( ) `), as rpmlint and other readers of a
# package's entries take its program by the first word; otherwise in double
# quotes, with \ " ` $ escaped by a backslash, and then every backslash
# doubled once more, as a string value's own escape.  Either way % doubled.
# (GLib looks for the program by its path before it turns %% into %: a path
# with a % in it is started through env, whose own path has none.)
#   oprychy_desktop_exec(PATH OUT)
function(oprychy_desktop_exec path out)
  if(path MATCHES "\n")
    message(FATAL_ERROR "a menu entry cannot start a program whose path has a line break: ${path}")
  endif()
  if(path MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${path}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(command "\"${quoted}\"")
  else()
    string(REPLACE "%" "%%" command "${path}")
  endif()
  if(path MATCHES "%")
    set(command "/usr/bin/env ${command}")
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
