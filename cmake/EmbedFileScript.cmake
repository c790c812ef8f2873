# Writes OUTPUT, a C++ source defining SYMBOL as the byte block of INPUT (see
# EmbedFile.cmake). Run with cmake -P.
file(SIZE ${INPUT} size)
file(READ ${INPUT} hex HEX)
math(EXPR b0 "${size} & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b1 "(${size} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b2 "(${size} >> 16) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b3 "(${size} >> 24) & 255" OUTPUT_FORMAT HEXADECIMAL)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keep the file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Made from ${INPUT} by cmake/EmbedFileScript.cmake; do not edit.\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const unsigned char ${SYMBOL}[] = {\n"
  "    ${b0}, ${b1}, ${b2}, ${b3},\n    ${bytes}\n};\n")
