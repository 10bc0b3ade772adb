# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# The python3 that writes the packages' legal documents and fetches the
# corresponding source: the first on PATH whose library has python3-debian,
# which on Debian is the system's, wherever PATH puts another python3
# (a pyenv's, a virtualenv's) first. Sets `var` as find_program does, with
# its other arguments.
function(hi_there_python_has_debian result candidate)
    execute_process(COMMAND "${candidate}" -c "import debian.deb822, debian.copyright"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

macro(hi_there_find_python var)
    find_program(${var} python3 ${ARGN} VALIDATOR hi_there_python_has_debian)
endmacro()
