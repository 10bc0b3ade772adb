# SPDX-FileCopyrightText: 2026 The hi-there developers
# SPDX-License-Identifier: MIT

# Reads the row of cmake/machines.txt whose column `key` (processor or
# triplet) is `value`, into HI_THERE_MACHINE_<COLUMN> in the caller, the
# column's name upper-cased with `-` as `_`, `-` read as empty and a list's
# commas as CMake's semicolons. tools/machines is the table's one reader,
# by its columns' names. A machine missing from the table stops configure,
# naming the table: every fact that differs between machines is kept there.
set(HI_THERE_MACHINE_TABLE "${CMAKE_CURRENT_LIST_DIR}/machines.txt")
set(HI_THERE_MACHINE_READER "${CMAKE_CURRENT_LIST_DIR}/../tools/machines")
# The columns that configure reads: named here, so that tools/machines
# fails where the table's header lost or renamed one, never reads it empty.
set(HI_THERE_MACHINE_COLUMNS
    processor debian triplet qemu control-flow static-pie cross kernel injection)

macro(hi_there_machine key value)
    execute_process(COMMAND "${HI_THERE_MACHINE_READER}" "${key}=${value}" ${HI_THERE_MACHINE_COLUMNS}
        OUTPUT_VARIABLE _hi_there_found ERROR_VARIABLE _hi_there_error
        RESULT_VARIABLE _hi_there_status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _hi_there_status EQUAL 0)
        message(FATAL_ERROR "hi-there: ${_hi_there_error}")
    endif()
    if(_hi_there_found STREQUAL "")
        message(FATAL_ERROR "hi-there: no machine with the ${key} ${value} in the machine "
            "table; add its row to ${HI_THERE_MACHINE_TABLE}")
    endif()
    string(REGEX REPLACE "\n.*" "" _hi_there_found "${_hi_there_found}")
    string(REPLACE "\t" ";" _hi_there_found "${_hi_there_found}")
    foreach(_hi_there_column IN LISTS HI_THERE_MACHINE_COLUMNS)
        list(POP_FRONT _hi_there_found _hi_there_cell)
        string(TOUPPER "${_hi_there_column}" _hi_there_name)
        string(REPLACE "-" "_" _hi_there_name "${_hi_there_name}")
        if(_hi_there_cell STREQUAL "-")
            set(_hi_there_cell "")
        endif()
        string(REPLACE "," ";" _hi_there_cell "${_hi_there_cell}")
        set(HI_THERE_MACHINE_${_hi_there_name} "${_hi_there_cell}")
    endforeach()
endmacro()
