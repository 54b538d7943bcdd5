# Writes the bytes of the file IN into the C++ source OUT as the array NAME
# and its length NAME_size, for data built into a program.
#   cmake -DIN=file -DOUT=source.cpp -DNAME=name -P EmbedFile.cmake
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(SIZE ${IN} size)
file(WRITE ${OUT} "#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {${bytes}};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n")
