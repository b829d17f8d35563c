# The page's toolchain: Emscripten's own, wherever it is installed (Debian's
# emscripten or an emsdk), as emcmake would pass it.  em-config, beside emcc,
# says where Emscripten is.
find_program(OPRYCHY_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${OPRYCHY_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
