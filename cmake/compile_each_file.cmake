# Reads a compile_commands.json and writes one shell line per source file of the project's own tree:
# its compile command with the object output replaced by -fsyntax-only, run in its folder.
#   cmake -DCOMPILE_COMMANDS=... -DSOURCE_DIR=... -DOUTPUT=... -P compile_each_file.cmake
file(READ "${COMPILE_COMMANDS}" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(i RANGE ${last})
    string(JSON entry GET "${json}" ${i})
    string(JSON source GET "${entry}" file)
    string(JSON directory GET "${entry}" directory)
    string(JSON command GET "${entry}" command)
    # Generated sources (moc output) are the build's, not ours.
    if(NOT source MATCHES "^${SOURCE_DIR}/(src|tools|tests)/")
        continue()
    endif()
    string(REGEX REPLACE " -o [^ ]+" " -fsyntax-only" command "${command}")
    string(APPEND lines "cd '${directory}' && ${command}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")
