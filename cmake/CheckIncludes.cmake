# Checks the project's quoted includes; run as a test: cmake -DROOT=<source dir> -P CheckIncludes.cmake
#
# Every quoted include names a path from the project root (headers generated into the build folder
# excepted), and the engine's folders stack: a file includes only its own folder and the levels
# below it. Folders on one level stay apart.

cmake_minimum_required(VERSION 3.22)

set(engine_levels
    vector 0
    core 1
    blocks 2 parameters 2
    modulation 3
    effects 4 synth 4
    kernel 5)
set(generated_headers IlvexBinaryData.h IlvexFontData.h HostPaths.h)

function(engine_level folder result)
    list(FIND engine_levels ${folder} position)
    if(position EQUAL -1)
        set(${result} -1 PARENT_SCOPE)
    else()
        math(EXPR position "${position} + 1")
        list(GET engine_levels ${position} level)
        set(${result} ${level} PARENT_SCOPE)
    endif()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
    ${ROOT}/plugin/*.h ${ROOT}/plugin/*.cpp
    ${ROOT}/presets/*.h ${ROOT}/presets/*.cpp
    ${ROOT}/resources/*.h ${ROOT}/resources/*.cpp
    ${ROOT}/deliverables/*.h ${ROOT}/deliverables/*.cpp
    ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp
    ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
    ${ROOT}/gui/*.h ${ROOT}/gui/*.cpp
    ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)

foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} bracketed REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS bracketed)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*$" "\\1" included "${line}")
        if(EXISTS ${ROOT}/${included} OR EXISTS ${ROOT}/tests/gui/${included}
           OR included MATCHES "^(engine|plugin|presets|gui|resources|tools|tests)/")
            list(APPEND faults "${source}: <${included}> is the project's own header; include it with quotes")
        endif()
    endforeach()
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    string(REGEX MATCH "^engine/([^/]+)/" in_engine ${source})
    set(own_folder ${CMAKE_MATCH_1})
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
        if(included IN_LIST generated_headers)
            continue()
        endif()
        if(NOT EXISTS ${ROOT}/${included})
            list(APPEND faults "${source}: \"${included}\" is not a path from the project root")
            continue()
        endif()
        if(NOT in_engine)
            continue()
        endif()
        if(NOT included MATCHES "^engine/([^/]+)/")
            list(APPEND faults "${source}: the engine includes only the engine (\"${included}\")")
            continue()
        endif()
        set(included_folder ${CMAKE_MATCH_1})
        if(included_folder STREQUAL own_folder)
            continue()
        endif()
        engine_level(${own_folder} own_level)
        engine_level(${included_folder} included_level)
        if(own_level EQUAL -1 OR included_level EQUAL -1)
            list(APPEND faults "${source}: engine/${own_folder} or engine/${included_folder} has no level here")
        elseif(NOT included_level LESS own_level)
            list(APPEND faults "${source}: engine/${own_folder} (level ${own_level}) includes \"${included}\" (level ${included_level})")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" message)
    message(FATAL_ERROR "${message}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files checked: includes from the project root, engine folders stacked")
