# Writes a C++ source that holds files as byte arrays, so that a program
# carries them without reading them at run time.
# Usage: cmake -DOUTPUT=file.cpp -DHEADER=name.h -DARRAY=Files -DCOUNT=FileCount
#              "-DINPUTS=a;b" -P embed_files.cmake
# The source defines `const EmbeddedFile ARRAY[]` and `const size_t COUNT`
# (EmbeddedFile: { const unsigned char* bytes; size_t size; }, from HEADER).
set(source "// Made by cmake/embed_files.cmake from the files named below; do not edit.\n")
string(APPEND source "#include \"${HEADER}\"\n\nnamespace {\n")
set(entries "")
set(index 0)
foreach(input ${INPUTS})
  file(READ "${input}" hex HEX)
  file(SIZE "${input}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  get_filename_component(name "${input}" NAME)
  string(APPEND source "\n// ${name}\nconst unsigned char File${index}[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND entries "    {File${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND source "\n}  // namespace\n\nconst EmbeddedFile ${ARRAY}[] = {\n${entries}};\n")
string(APPEND source "const size_t ${COUNT} = ${index};\n")
file(WRITE "${OUTPUT}.new" "${source}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
