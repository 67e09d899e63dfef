# The warnings every target of our own compiles with: the subsystem libraries, the plug-in, the
# tests, the tools and the benchmarks link `ilvex_warnings` privately, so the flags never reach
# JUCE's own module library.
add_library(ilvex_warnings INTERFACE)
target_compile_options(ilvex_warnings INTERFACE
    -Wall
    -Wextra
    -Wno-unused-parameter
    -Wpedantic
    -Wshadow
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wimplicit-fallthrough
    -Wmissing-declarations
    # A record filled in braces names every field: a field added later and left out where the
    # record is filled stops the build instead of reaching the code as its default.
    -Werror=missing-field-initializers)
