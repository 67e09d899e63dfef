# Every system dependency of the build is looked for here, at configure time. A missing one
# stops the configure with the Debian package that brings it; scripts/install-deps.sh installs
# them all, and scripts/check-packages.sh keeps that list in step with what the build uses.

function(ilvex_missing_package what package)
    message(FATAL_ERROR "${what} was not found. Install the Debian package ${package} "
                        "(scripts/install-deps.sh installs every package the build needs).")
endfunction()

find_package(JUCE 7.0.5 CONFIG QUIET)
if(NOT JUCE_FOUND)
    ilvex_missing_package("JUCE 7.0.5" juce-modules-source)
endif()

find_package(xsimd CONFIG QUIET)
if(NOT xsimd_FOUND)
    ilvex_missing_package("xsimd" libxsimd-dev)
endif()

find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
    ilvex_missing_package("pkg-config" pkg-config)
endif()

# Libraries found through pkg-config: <module>:<Debian package>. JUCE's modules link the codec,
# picture, sound and font libraries from the system.
set(ILVEX_PKG_CONFIG_MODULES
    flac:libflac-dev vorbis:libvorbis-dev vorbisenc:libvorbis-dev vorbisfile:libvorbis-dev ogg:libogg-dev
    libpng:libpng-dev libjpeg:libjpeg-dev zlib:zlib1g-dev
    alsa:libasound2-dev freetype2:libfreetype-dev)
foreach(entry IN LISTS ILVEX_PKG_CONFIG_MODULES)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 module)
    list(GET entry 1 package)
    pkg_check_modules(ILVEX_PC_${module} QUIET ${module})
    if(NOT ILVEX_PC_${module}_FOUND)
        ilvex_missing_package("The library ${module}" ${package})
    endif()
endforeach()

# X11 headers JUCE's windowing code includes: <header>:<Debian package>. It loads the libraries
# themselves at run time.
set(ILVEX_X11_HEADERS
    X11/Xlib.h:libx11-dev X11/Xcursor/Xcursor.h:libxcursor-dev X11/extensions/XShm.h:libxext-dev
    X11/extensions/Xinerama.h:libxinerama-dev X11/extensions/Xrandr.h:libxrandr-dev
    X11/extensions/Xrender.h:libxrender-dev)
foreach(entry IN LISTS ILVEX_X11_HEADERS)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 header)
    list(GET entry 1 package)
    string(MAKE_C_IDENTIFIER "ILVEX_HEADER_${header}" variable)
    find_path(${variable} ${header})
    if(NOT ${variable})
        ilvex_missing_package("The header ${header}" ${package})
    endif()
endforeach()

if(ILVEX_BUILD_TESTS)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
        ilvex_missing_package("GoogleTest" libgtest-dev)
    endif()
    # The editor tests look at the screen and move the pointer through the X server.
    find_package(X11 QUIET)
    if(NOT X11_FOUND)
        ilvex_missing_package("Xlib" libx11-dev)
    endif()
    if(NOT X11_Xtst_FOUND)
        ilvex_missing_package("The X test extension library (XTest)" libxtst-dev)
    endif()
endif()

if(ILVEX_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        ilvex_missing_package("Google Benchmark" libbenchmark-dev)
    endif()
endif()
