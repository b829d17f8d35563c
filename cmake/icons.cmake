# The game's icon at one size, drawn from web/icon.svg by rsvg-convert
# (Debian: librsvg2-bin), for the page, the app menu and oprychy.exe alike.
#   oprychy_icon(OUTPUT.png SIZE)
function(oprychy_icon png size)
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${OPRYCHY_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/web/icon.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/web/icon.svg)
endfunction()
