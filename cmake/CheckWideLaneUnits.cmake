# Checks the units compiled for a wide instruction set, every one named ...Avx2.cpp or
# ...Avx512.cpp (the voice lane kernel, the voice filters' lanes, the drive stage, the per-voice
# operator shape and phases, the envelopes' decay writer, the voice passes, the effects' inner loops); run as
# a test:
#   cmake -DNM=<nm> -DOBJECTS=<object|object|...> -P CheckWideLaneUnits.cmake
#
# Code the AVX2 and AVX-512 units define as a weak symbol (an inline function, a template) may be
# kept by the linker for every unit that uses it, so baseline callers would run AVX instructions
# on a CPU without them. The wide units may define their entry points and constant data only.

cmake_minimum_required(VERSION 3.22)

string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object IN LISTS objects)
    if(NOT object MATCHES "Avx(2|512)\\.cpp\\.o$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
        # Weak code or objects (W, V); the exception-handling personality reference is the one
        # every unit with unwinding carries.
        if(line MATCHES "^[0-9a-f]+ [WV] " AND NOT line MATCHES "DW\\.ref\\.__gxx_personality_v0")
            message(SEND_ERROR "${object} shares code with other units: ${line}")
        endif()
    endforeach()
endforeach()
if(checked EQUAL 0)
    message(STATUS "no wide lane units in this build (not x86-64)")
else()
    message(STATUS "checked ${checked} wide lane units")
endif()
