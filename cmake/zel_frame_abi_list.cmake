# Lists what zel_frame.h declares, for the program that prints the header's ABI as the compiler
# sees it (zel_frame/host_java/abi/zel_frame_abi_print.cpp): the exports, the callback types,
# the structures with their fields, and the named constants, as X-macro lists. The names come
# from the header's text; their types, sizes, offsets and values come from the compiler, and a
# name the header does not really declare makes the program fail to compile.
#   cmake -DHEADER=<zel_frame.h> -DOUT=<list.inc> -P zel_frame_abi_list.cmake
file(READ ${HEADER} text)
# Comments could hold anything that looks like a declaration.
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
string(REGEX REPLACE "//[^\n]*" "" text "${text}")
# Nor do preprocessor lines declare anything (#define ZEL_EXPORT ...).
string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
# A ";" would split CMake's lists: statements end in "@" here.
string(REPLACE ";" "@" text "${text}")

function(x_macro_list name items out_var)
  set(body "#define ${name}(X)")
  foreach(item IN LISTS items)
    string(APPEND body " \\\n  X(${item})")
  endforeach()
  set(${out_var} "${body}\n" PARENT_SCOPE)
endfunction()

# ZEL_EXPORT <result> <name>(...
string(REGEX MATCHALL "ZEL_EXPORT[^@(#]*\\(" declarations "${text}")
set(exports)
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t\n]*\\($" name "${declaration}")
  list(APPEND exports ${CMAKE_MATCH_1})
endforeach()

# typedef <result> (*<Name>)(...);
string(REGEX MATCHALL "typedef[^@{]*\\([ \t]*\\*[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\\)" typedefs "${text}")
set(callbacks)
foreach(typedef IN LISTS typedefs)
  string(REGEX MATCH "\\*[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\)$" name "${typedef}")
  list(APPEND callbacks ${CMAKE_MATCH_1})
endforeach()

# typedef struct <Name> { <type> <field>; ... } <Name>;
string(REGEX MATCHALL "typedef[ \t\n]+struct[ \t\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\n]*{[^}]*}" structs "${text}")
set(struct_names)
set(fields)
foreach(struct IN LISTS structs)
  string(REGEX MATCH "struct[ \t\n]+([A-Za-z_][A-Za-z0-9_]*)" name "${struct}")
  set(struct_name ${CMAKE_MATCH_1})
  list(APPEND struct_names ${struct_name})
  string(REGEX MATCH "{([^}]*)}" body "${struct}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*@" members "${CMAKE_MATCH_1}")
  foreach(member IN LISTS members)
    string(REGEX REPLACE "[ \t]*@$" "" member "${member}")
    list(APPEND fields "${struct_name}, ${member}")
  endforeach()
endforeach()

# <NAME> = <value> inside the enums.
string(REGEX MATCHALL "enum[ \t\n]*{[^}]*}" enums "${text}")
set(constants)
foreach(enum IN LISTS enums)
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t]*=" names "${enum}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "[ \t]*=$" "" name "${name}")
    list(APPEND constants ${name})
  endforeach()
endforeach()

foreach(list IN ITEMS exports callbacks struct_names fields constants)
  if(NOT ${list})
    message(FATAL_ERROR "found no ${list} in ${HEADER}")
  endif()
endforeach()

x_macro_list(ZEL_ABI_EXPORTS "${exports}" exports_text)
x_macro_list(ZEL_ABI_CALLBACKS "${callbacks}" callbacks_text)
x_macro_list(ZEL_ABI_STRUCTS "${struct_names}" structs_text)
x_macro_list(ZEL_ABI_FIELDS "${fields}" fields_text)
x_macro_list(ZEL_ABI_CONSTANTS "${constants}" constants_text)
set(content "// Made from ${HEADER} by cmake/zel_frame_abi_list.cmake.\n${exports_text}${callbacks_text}${structs_text}${fields_text}${constants_text}")
file(WRITE ${OUT} "${content}")
