# What makes a build from nothing quick on a two-core machine, without changing what is built:
#   - precompiled headers: the Qt, standard and library headers every file reads are parsed once per
#     library instead of once per file;
#   - unity builds: each target's sources compile in batches, so the templates they share (JSON,
#     coroutines, Qt containers) are instantiated and optimised once per batch;
#   - a compiler cache (ccache) when the machine has one;
#   - mold or lld as the linker when the machine has one;
#   - with GUEST_SCREEN_PRODUCT_DEBUG_INFO=OFF (as scripts/build.sh configures), the display's own
#     libraries and programs compile without debug information, a fifth of their compile time, while
#     the test programs keep theirs. Plain configurations (sanitizers, fuzzing, an IDE) keep it all.
# Both of the first two can hide a missing include, so scripts/check_includes.sh compiles every file
# on its own with neither (CMAKE_UNITY_BUILD=OFF, CMAKE_DISABLE_PRECOMPILE_HEADERS=ON).

if(NOT DEFINED CMAKE_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
endif()
# Small batches: a one-file change recompiles its batch, which has to stay quick.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 6)
endif()
# In a batch every source is an included file, so GCC takes each file-local type in a coroutine
# frame or a test fixture for a header's type with internal linkage. The warning means something
# only for real headers, and the one-file-at-a-time check keeps it.
if(CMAKE_UNITY_BUILD)
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

option(GUEST_SCREEN_PRODUCT_DEBUG_INFO "Debug information in the display's libraries and programs" ON)

# The flags of the display's own libraries and programs (not of the test programs).
function(guest_screen_product_flags target)
    if(NOT GUEST_SCREEN_PRODUCT_DEBUG_INFO)
        target_compile_options(${target} PRIVATE -g0)
    endif()
endfunction()

option(GUEST_SCREEN_COMPILER_CACHE "Compile through ccache when it is installed" ON)
if(GUEST_SCREEN_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(GUEST_SCREEN_CCACHE ccache)
    if(GUEST_SCREEN_CCACHE)
        # ccache serves compilations that use a precompiled header only with these relaxations.
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            ${GUEST_SCREEN_CCACHE})
    endif()
endif()

# GUEST_SCREEN_LINKER: mold, lld or default; empty picks the first of mold and lld that works.
set(GUEST_SCREEN_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld, default; empty: the fastest found)")
include(CheckLinkerFlag)
set(linker_candidates mold lld)
if(GUEST_SCREEN_LINKER)
    set(linker_candidates ${GUEST_SCREEN_LINKER})
endif()
foreach(linker IN LISTS linker_candidates)
    if(linker STREQUAL "default")
        break()
    endif()
    check_linker_flag(CXX -fuse-ld=${linker} GUEST_SCREEN_LINKER_${linker}_WORKS)
    if(GUEST_SCREEN_LINKER_${linker}_WORKS)
        add_link_options(-fuse-ld=${linker})
        message(STATUS "Linking with ${linker}")
        break()
    endif()
endforeach()

# The library headers nearly every file reads, parsed once per target: the core set for programs
# without widgets (the fake backend, the end-to-end suite), the display set for the display's
# libraries. The standard headers come with them. Only library headers belong here: the per-file
# check (scripts/check_includes.sh) holds each file to including what it uses of them.
set(GUEST_SCREEN_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QHash> <QList>
    <QObject> <QPointer> <QRegularExpression> <QString> <QStringList> <QTimer> <QUrl> <QUuid>
    <nlohmann/json.hpp>)
set(GUEST_SCREEN_PCH_DISPLAY ${GUEST_SCREEN_PCH_CORE}
    <QColor> <QFont> <QFontMetricsF> <QImage> <QPainter> <QPainterPath>
    <QLabel> <QMouseEvent> <QVBoxLayout> <QWidget>
    <QCoroTask>)

# guest_screen_precompile(TARGET HEADERS...) or guest_screen_precompile(TARGET REUSE_FROM OTHER):
# the second shares OTHER's precompiled headers, which needs the same compile flags.
function(guest_screen_precompile target)
    cmake_parse_arguments(arg "" "REUSE_FROM" "" ${ARGN})
    if(arg_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
    else()
        target_precompile_headers(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS})
    endif()
endfunction()
